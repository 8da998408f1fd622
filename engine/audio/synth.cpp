/*
 * Renders a sound in two passes over its tones: the first finds the length of the buffer, the
 * second adds the tones into it. Each tone runs a waveform through its filters and then its
 * envelope. The finished sum is scaled to the requested peak, so tone gains matter only relative
 * to each other.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace gf::engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// xorshift32: small, and ours, so noise never draws from the game's random generator.
struct Noise {
  // Must not be 0, since the shifts and xors would then yield 0 for ever; Synthesize replaces a
  // zero seed with 1.
  uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.f - 1.f;
  }
};

float Wave(Waveform wave, float phase, Noise& noise) {
  switch (wave) {
    case Waveform::Sine:
      return std::sin(kTwoPi * phase);
    case Waveform::Triangle:
      return 4.f * std::fabs(phase - 0.5f) - 1.f;
    case Waveform::Square:
      return phase < 0.5f ? 1.f : -1.f;
    case Waveform::Saw:
      return 2.f * phase - 1.f;
    case Waveform::Noise:
      return noise.Next();
  }
  return 0.f;
}

// Coefficient of a one-pole low-pass at `hz`.
float OnePole(float hz, int sampleRate) {
  return 1.f - std::exp(-kTwoPi * hz / static_cast<float>(sampleRate));
}

// Both passes in Synthesize use this test, so the buffer covers what is rendered. Pitches must be
// positive because the glide takes the logarithm of their ratio.
bool Playable(const ToneDef& t) {
  return std::isfinite(t.length) && t.length > 0.f && std::isfinite(t.delay) && t.delay >= 0.f &&
         std::isfinite(t.gain) && t.gain != 0.f && std::isfinite(t.startHz) && std::isfinite(t.endHz) &&
         t.startHz > 0.f && t.endHz > 0.f;
}

void AddTone(const ToneDef& t, int rate, Noise& noise, std::vector<float>& out) {
  const size_t first = static_cast<size_t>(t.delay * rate);
  const size_t count = static_cast<size_t>(t.length * rate);
  const float attack = std::max(t.attack, 0.0005f);
  const float decay = std::max(t.decay, 0.001f);
  // The last few milliseconds fade to zero so a tone never ends on a step.
  const float tail = std::min(0.008f, t.length * 0.25f);
  // From 880 to 440 Hz in 0.5 s this is about -1.386, which puts the halfway pitch at 622 Hz.
  const float glide = std::log(t.endHz / t.startHz) / t.length;
  const float lowA = t.lowPassHz > 0.f ? OnePole(t.lowPassHz, rate) : 1.f;
  const float highA = t.highPassHz > 0.f ? OnePole(t.highPassHz, rate) : 0.f;
  float phase = 0.f, low = 0.f, highLow = 0.f;
  for (size_t i = 0; i < count && first + i < out.size(); ++i) {
    const float s = static_cast<float>(i) / static_cast<float>(rate);
    float x = Wave(t.wave, phase, noise);
    // Phase is summed step by step so that it stays continuous while the pitch glides; the wrap
    // below keeps it in the 0..1 that Wave expects.
    phase += t.startHz * std::exp(glide * s) / static_cast<float>(rate);
    phase -= std::floor(phase);
    low += lowA * (x - low);
    x = low;
    if (highA > 0.f) {
      highLow += highA * (x - highLow);
      // Taking away the low-passed part leaves the highs.
      x -= highLow;
    }
    const float level =
        std::min(1.f, s / attack) * std::exp(-s / decay) * std::min(1.f, (t.length - s) / tail);
    out[first + i] += x * level * t.gain;
  }
}

}  // namespace

std::vector<float> Synthesize(const SoundDef& def, int sampleRate) {
  if (sampleRate <= 0) return {};
  float seconds = 0.f;
  for (const ToneDef& t : def.tones)
    if (Playable(t)) seconds = std::max(seconds, t.delay + t.length);
  std::vector<float> out(static_cast<size_t>(seconds * sampleRate) + 1, 0.f);
  // The tones share one generator, so reordering noise tones changes their samples.
  Noise noise{def.noiseSeed == 0 ? 1u : def.noiseSeed};
  for (const ToneDef& t : def.tones)
    if (Playable(t)) AddTone(t, sampleRate, noise, out);

  float loudest = 0.f;
  for (float v : out) loudest = std::max(loudest, std::fabs(v));
  // Near silence returns empty, which also keeps the division below away from zero.
  if (loudest < 1e-6f) return {};
  // A loudest sample of 2.5 with peak 0.7 gives a scale of 0.28.
  const float scale = std::clamp(def.peak, 0.f, 1.f) / loudest;
  for (float& v : out) v *= scale;
  return out;
}

}  // namespace gf::engine
