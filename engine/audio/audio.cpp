/*
 * Turns a sound's name into a voice in the mixer and logs the request. The bank keeps a clip id
 * beside each definition; it stays -1 until a first play or RenderAll synthesises the samples and
 * gives them to the mixer. Play only starts the voice: samples come out when Feed lets the output
 * pull them from the mixer. The log is a ring that records() unrolls for DumpJson.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/synth.h"
#include "engine/core/time.h"

namespace gf::engine {

void NullAudioOutput::Feed(Mixer& mixer, float seconds) {
  if (!(seconds > 0.f)) return;
  // At 48000 Hz a feed of 0.0001 s owes 4.8 samples: 4 are mixed now and 0.8 is carried over, so
  // rounding does not build up into drift.
  owed_ += static_cast<double>(seconds) * mixer.sampleRate();
  const size_t count = static_cast<size_t>(owed_);
  owed_ -= static_cast<double>(count);
  static thread_local std::vector<float> scratch;
  scratch.resize(count);
  mixer.Mix(scratch.data(), count);
}

Audio::Audio(AudioDef def) : def_(def), mixer_(def.mixer), output_(std::make_unique<NullAudioOutput>()) {
  // At least one slot, because Play indexes the full ring and takes a remainder by its size.
  def_.maxKeptRecords = std::max<size_t>(def_.maxKeptRecords, 1);
  records_.reserve(def_.maxKeptRecords);
}

Audio::~Audio() = default;

void Audio::AddSound(std::string name, SoundDef sound, SoundPlayDef play) {
  // The clip id goes back to -1, so a replaced sound renders anew while voices already playing
  // stay on the old clip.
  sounds_[std::move(name)] = Entry{std::move(sound), play, -1};
}

bool Audio::HasSound(std::string_view name) const {
  return sounds_.find(name) != sounds_.end();
}

void Audio::RenderAll() {
  for (auto& [name, entry] : sounds_) ClipOf(entry);
}

bool Audio::IsRendered(std::string_view name) const {
  auto it = sounds_.find(name);
  return it != sounds_.end() && it->second.clip >= 0;
}

int Audio::ClipOf(Entry& entry) {
  if (entry.clip < 0) {
    // A silent sound renders to no samples but still gets an id, so it is not rendered again; the
    // mixer drops its plays.
    auto samples = std::make_shared<const std::vector<float>>(Synthesize(entry.def, mixer_.sampleRate()));
    entry.clip = mixer_.AddClip(std::move(samples), entry.play.maxVoices);
  }
  return entry.clip;
}

float Audio::NextJitter(float amount) {
  if (!(amount > 0.f)) return 1.f;
  jitterState_ = jitterState_ * 1664525u + 1013904223u;
  // The top 24 bits fit a float exactly. With amount 0.05, a unit of 0.75 gives a pitch of 1.025.
  const float unit = static_cast<float>(jitterState_ >> 8) / static_cast<float>(1u << 24);  // 0..1
  return 1.f + amount * (2.f * unit - 1.f);
}

PlayOutcome Audio::Play(std::string_view name, float gain) {
  PlayOutcome outcome = PlayOutcome::Dropped;
  auto it = sounds_.find(name);
  if (it != sounds_.end()) {
    Entry& entry = it->second;
    outcome = mixer_.Play(ClipOf(entry), gain * entry.play.gain, NextJitter(entry.play.pitchJitter));
  }
  ++playCount_;
  const int64_t frame = def_.clock ? def_.clock->framesDone : 0;
  const double time = def_.clock ? def_.clock->elapsed : 0.0;
  if (records_.size() < def_.maxKeptRecords) {
    records_.push_back({frame, time, std::string(name), outcome});
  } else {
    SoundRecord& oldest = records_[recordsNext_];
    oldest.frame = frame;
    oldest.time = time;
    oldest.sound.assign(name);
    oldest.outcome = outcome;
    recordsNext_ = (recordsNext_ + 1) % records_.size();
  }
  return outcome;
}

void Audio::SetOutput(std::unique_ptr<AudioOutput> output) {
  output_ = output ? std::move(output) : std::make_unique<NullAudioOutput>();
}

void Audio::Feed(float seconds) {
  output_->Feed(mixer_, seconds);
}

std::vector<SoundRecord> Audio::records() const {
  // Until the ring is full recordsNext_ is 0, so this copy takes everything and the insert below
  // adds nothing.
  std::vector<SoundRecord> inOrder(records_.begin() + static_cast<std::ptrdiff_t>(recordsNext_),
                                   records_.end());
  inOrder.insert(inOrder.end(), records_.begin(),
                 records_.begin() + static_cast<std::ptrdiff_t>(recordsNext_));
  return inOrder;
}

void Audio::ClearRecords() {
  records_.clear();
  recordsNext_ = 0;
  playCount_ = 0;
}

nlohmann::json Audio::DumpJson() const {
  nlohmann::json recent = nlohmann::json::array();
  for (const SoundRecord& r : records())
    recent.push_back(
        {{"frame", r.frame}, {"time", r.time}, {"sound", r.sound}, {"outcome", PlayOutcomeName(r.outcome)}});
  return {{"output", std::string(output_->name())},
          {"plays", playCount_},
          {"voices", mixer_.activeVoices()},
          {"peak", mixer_.peak()},
          {"lowestLimiterGain", mixer_.lowestLimiterGain()},
          {"recent", std::move(recent)}};
}

}  // namespace gf::engine
