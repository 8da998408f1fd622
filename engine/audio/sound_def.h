#pragma once
// A sound described as code: a few tones, each a waveform gliding in pitch under an envelope,
// filtered, started at its own delay. The synthesiser renders it to samples at run time, so the
// game ships no audio files.
#include <cstdint>
#include <vector>

namespace gf::engine {

enum class Waveform : int32_t { Sine, Triangle, Square, Saw, Noise };

struct ToneDef {
  Waveform wave = Waveform::Sine;
  float startHz = 440.f;  // pitch at the tone's start (noise: ignored)
  float endHz = 440.f;    // pitch at its end; the glide is exponential, so it sounds even
  float delay = 0.f;      // seconds after the sound's start
  float length = 0.3f;    // seconds; the tone ends at zero level
  float attack = 0.002f;  // seconds to full level (short, but never 0: a 0 attack clicks)
  float decay = 0.1f;     // seconds for the level to fall to about a third (exponential)
  float gain = 1.f;
  float lowPassHz = 0.f;   // one-pole low-pass; 0 leaves the tone as it is
  float highPassHz = 0.f;  // one-pole high-pass; 0 leaves the tone as it is
};

struct SoundDef {
  std::vector<ToneDef> tones;
  // The rendered sound is scaled so its loudest sample is this (0..1): recipes mix tones by their
  // relative gains and leave the level to this one number.
  float peak = 0.7f;
  uint32_t noiseSeed = 1;  // the same seed renders the same noise
};

}  // namespace gf::engine
