#pragma once
// Mixes playing sounds into one mono stream: a voice per playing sound, a limit on voices per
// sound and in all, and a peak limiter on the sum, so a factor-10 volley (ten of the same shot
// in one instant) neither stacks into a wall of noise nor clips.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gf::engine {

struct MixerDef {
  int sampleRate = 48000;
  int maxVoices = 16;  // in all; the oldest voice gives way to a new one
  // The limiter keeps every output sample within this (about -1 dB of full scale).
  float ceiling = 0.89f;
  float releaseSeconds = 0.12f;  // how fast the limiter lets the level back up
  // Plays of one sound this close together make one louder voice instead of a second one: copies
  // of the same samples started together only add up to a harsh, louder copy.
  float mergeSeconds = 0.03f;
  float maxMergeGain = 2.f;  // how loud a merged voice may grow (its first play's gain is 1 step)
};

enum class PlayOutcome : int32_t {
  Started,  // a new voice
  Merged,   // made a voice of the same sound, just started, louder
  Stole,    // a new voice in the place of the sound's (or the mix's) oldest
  Dropped,  // not played (an unknown or empty sound)
};
const char* PlayOutcomeName(PlayOutcome outcome);

class Mixer {
 public:
  explicit Mixer(MixerDef def = {});

  // Adds samples (mono, the mixer's rate); returns the clip's id. `maxVoices` of this clip play
  // at once (at least 1).
  int AddClip(std::shared_ptr<const std::vector<float>> samples, int maxVoices);
  // `pitch` > 0 plays the clip faster and higher (2: an octave up, half as long).
  PlayOutcome Play(int clip, float gain = 1.f, float pitch = 1.f);
  // Writes `count` samples of the mix, replacing what `out` held.
  void Mix(float* out, size_t count);
  void StopAll();

  int sampleRate() const { return def_.sampleRate; }
  int activeVoices() const;
  int activeVoices(int clip) const;
  // The loudest output sample (absolute) since the last reset, and how far the limiter has
  // had to turn the mix down (1: never).
  float peak() const { return peak_; }
  float lowestLimiterGain() const { return lowestGain_; }
  void ResetMeters();

 private:
  struct Clip {
    std::shared_ptr<const std::vector<float>> samples;
    int maxVoices = 1;
  };
  struct Voice {
    int clip = -1;
    double position = 0.0;  // in the clip's samples
    float rate = 1.f;
    float gain = 1.f;
    uint64_t order = 0;  // start order: lower is older
    int fadeLeft = -1;   // samples of a steal's fade-out still to play; -1 none
  };

  Voice* OldestVoice(int clip);  // clip < 0: of all sounds
  bool Fading(const Voice& v) const { return v.fadeLeft >= 0; }

  MixerDef def_;
  std::vector<Clip> clips_;
  std::vector<Voice> voices_;
  uint64_t nextOrder_ = 0;
  float limiterGain_ = 1.f;
  float release_ = 0.f;  // per-sample step back towards 1
  float peak_ = 0.f;
  float lowestGain_ = 1.f;
};

}  // namespace gf::engine
