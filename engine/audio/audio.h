#pragma once
// The game's sound service: a bank of named sounds rendered from code on first use, the mixer,
// the output, and a record of every play (for the state dump and tests). Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sound_def.h"

namespace gf::engine {

struct Time;

struct SoundPlayDef {
  int maxVoices = 4;  // of this sound at once
  float gain = 1.f;
  float pitchJitter = 0.f;  // each play's pitch is 1 +- this (0.05: five per cent), for variety
};

struct AudioDef {
  MixerDef mixer = {};
  size_t maxKeptRecords = 1000;  // older plays are dropped (the dump needs the recent past)
  const Time* clock = nullptr;   // stamps records with the frame and time; may be null
};

struct SoundRecord {
  int64_t frame = 0;
  double time = 0.0;
  std::string sound;
  PlayOutcome outcome = PlayOutcome::Started;
};

class Audio {
 public:
  explicit Audio(AudioDef def = {});
  ~Audio();

  // A second sound of the same name replaces the first (from its next play).
  void AddSound(std::string name, SoundDef sound, SoundPlayDef play = {});
  bool HasSound(std::string_view name) const;
  // Renders now every sound not rendered yet, so that no play renders one in the middle of a frame
  // (a stinger takes milliseconds to render). Later sounds are rendered at their first play.
  void RenderAll();
  bool IsRendered(std::string_view name) const;

  // Plays a named sound; an unknown name is Dropped (and recorded, so the fault shows).
  PlayOutcome Play(std::string_view name, float gain = 1.f);

  void SetOutput(std::unique_ptr<AudioOutput> output);
  const AudioOutput& output() const { return *output_; }
  // Hands the output `seconds` of real time; paused (no mixing, nothing advances) when false.
  void Feed(float seconds);

  Mixer& mixer() { return mixer_; }
  // The latest plays, oldest first, up to maxKeptRecords; `playCount` counts every play.
  std::vector<SoundRecord> records() const;
  int64_t playCount() const { return playCount_; }
  void ClearRecords();
  // {"output", "plays", "peak", "voices", "recent": [{"frame","time","sound","outcome"}...]}
  nlohmann::json DumpJson() const;

 private:
  struct Entry {
    SoundDef def;
    SoundPlayDef play;
    int clip = -1;  // rendered on first play
  };
  int ClipOf(Entry& entry);
  float NextJitter(float amount);

  AudioDef def_;
  Mixer mixer_;
  std::unique_ptr<AudioOutput> output_;
  std::map<std::string, Entry, std::less<>> sounds_;
  // A ring of the latest plays, its room taken once: sounds play every shot, so recording one
  // takes nothing from the heap (names fit a string's own buffer). The oldest is at recordsNext_
  // once the ring is full.
  std::vector<SoundRecord> records_;
  size_t recordsNext_ = 0;
  int64_t playCount_ = 0;
  uint32_t jitterState_ = 0x9e3779b9u;  // our own sequence: sound never draws on the game's random
};

}  // namespace gf::engine
