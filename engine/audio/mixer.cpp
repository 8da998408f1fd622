/*
 * Play decides what a request becomes: a louder existing voice, a new voice, or a new voice that
 * pushes an old one into a short fade. Mix then advances the voices, sums them, removes those that
 * are finished and runs the limiter over the sum. Voices and limiter gain carry over between Mix
 * calls, so the block size does not shape the sound. A fading voice is still heard but no longer
 * counts against the limits.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace gf::engine {

namespace {
constexpr int kStealFadeSamples = 96;  // 2 ms at 48 kHz: long enough not to click
}

const char* PlayOutcomeName(PlayOutcome outcome) {
  switch (outcome) {
    case PlayOutcome::Started:
      return "started";
    case PlayOutcome::Merged:
      return "merged";
    case PlayOutcome::Stole:
      return "stole";
    case PlayOutcome::Dropped:
      return "dropped";
  }
  return "dropped";
}

Mixer::Mixer(MixerDef def) : def_(def) {
  def_.sampleRate = std::max(def_.sampleRate, 1);
  def_.maxVoices = std::max(def_.maxVoices, 1);
  def_.ceiling = std::clamp(def_.ceiling, 0.01f, 1.f);
  // 0.12 s at 48000 Hz is 5760 samples, so the gain climbs 1/5760 per sample. The inner max keeps
  // a zero release time from dividing by zero.
  release_ = 1.f / std::max(1.f, def_.releaseSeconds * def_.sampleRate);
  voices_.reserve(static_cast<size_t>(def_.maxVoices) * 2);
}

int Mixer::AddClip(std::shared_ptr<const std::vector<float>> samples, int maxVoices) {
  // Ids are indexes and clips are not removed, so a voice's clip id stays valid.
  clips_.push_back({std::move(samples), std::max(maxVoices, 1)});
  return static_cast<int>(clips_.size()) - 1;
}

int Mixer::activeVoices() const {
  return static_cast<int>(
      std::count_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return !Fading(v); }));
}

int Mixer::activeVoices(int clip) const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [&](const Voice& v) { return v.clip == clip && !Fading(v); }));
}

Mixer::Voice* Mixer::OldestVoice(int clip) {
  Voice* oldest = nullptr;
  for (Voice& v : voices_)
    if (!Fading(v) && (clip < 0 || v.clip == clip) && (!oldest || v.order < oldest->order)) oldest = &v;
  return oldest;
}

PlayOutcome Mixer::Play(int clip, float gain, float pitch) {
  // The negated comparisons reject NaN as well. Later code relies on these checks: it divides by
  // the rate and takes the sample count minus one.
  if (clip < 0 || clip >= static_cast<int>(clips_.size()) || !clips_[clip].samples ||
      clips_[clip].samples->empty() || !(gain > 0.f) || !std::isfinite(gain) || !(pitch > 0.f) ||
      !std::isfinite(pitch))
    return PlayOutcome::Dropped;

  // A play right on top of another of the same sound makes that one louder.
  const double mergeWindow = def_.mergeSeconds * def_.sampleRate;
  Voice* newest = nullptr;
  for (Voice& v : voices_)
    if (v.clip == clip && !Fading(v) && (!newest || v.order > newest->order)) newest = &v;
  // Position over rate is the output samples played so far. The window is 0.03 * 48000 = 1440, so
  // a voice at position 2000 with rate 2 has played 1000 and still merges.
  if (newest && newest->position / newest->rate < mergeWindow) {
    // Gains add as powers: two plays at 1 give 1.41, four give 2, and with the default cap further
    // equal plays stay at 2.
    newest->gain = std::min(std::sqrt(newest->gain * newest->gain + gain * gain), def_.maxMergeGain * gain);
    return PlayOutcome::Merged;
  }

  PlayOutcome outcome = PlayOutcome::Started;
  Voice* giveWay = nullptr;
  // The sound's own limit is tested first, so a sound at its limit replaces its own oldest voice
  // and not another sound's.
  if (activeVoices(clip) >= clips_[clip].maxVoices)
    giveWay = OldestVoice(clip);
  else if (activeVoices() >= def_.maxVoices)
    giveWay = OldestVoice(-1);
  if (giveWay) {
    giveWay->fadeLeft = kStealFadeSamples;
    outcome = PlayOutcome::Stole;
  }
  // Fading voices are few and short; beyond twice the limit the oldest fade is cut off.
  if (voices_.size() >= static_cast<size_t>(def_.maxVoices) * 2) {
    // Voices stay in start order, as new ones go to the end and erasing keeps the order, so the
    // first match is the fade that started playing earliest.
    auto fading = std::find_if(voices_.begin(), voices_.end(), [this](const Voice& v) { return Fading(v); });
    if (fading != voices_.end()) voices_.erase(fading);
  }
  voices_.push_back({.clip = clip, .position = 0.0, .rate = pitch, .gain = gain, .order = nextOrder_++});
  return outcome;
}

void Mixer::StopAll() {
  voices_.clear();
}

void Mixer::ResetMeters() {
  peak_ = 0.f;
  lowestGain_ = 1.f;
}

void Mixer::Mix(float* out, size_t count) {
  std::fill(out, out + count, 0.f);
  for (Voice& v : voices_) {
    const std::vector<float>& s = *clips_[v.clip].samples;
    const double last = static_cast<double>(s.size() - 1);
    for (size_t i = 0; i < count; ++i) {
      // Stops before the last sample because the interpolation reads one sample ahead.
      if (v.position >= last || v.fadeLeft == 0) {
        v.position = last + 1.0;  // done
        break;
      }
      // Linear interpolation between neighbours: enough for pitch changes of a few per cent.
      const size_t at = static_cast<size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(at));
      float x = s[at] + (s[at + 1] - s[at]) * frac;
      // Runs from 96/96 down to 1/96; the count then reaches 0, which ends the voice.
      if (v.fadeLeft > 0) x *= static_cast<float>(v.fadeLeft--) / kStealFadeSamples;
      out[i] += x * v.gain;
      v.position += v.rate;
    }
  }
  // Also catches voices that ended exactly on the block's last sample, which the loop above had no
  // chance to mark.
  std::erase_if(voices_, [&](const Voice& v) {
    return v.position >= static_cast<double>(clips_[v.clip].samples->size() - 1) || v.fadeLeft == 0;
  });

  // The limiter turns down at once where the sum would pass the ceiling and lets the level back
  // up over the release time, so loud moments duck instead of clipping.
  for (size_t i = 0; i < count; ++i) {
    const float level = std::fabs(out[i]);
    // The release step comes before the ceiling test, so the raised gain cannot push a sample
    // over. A level of 1.78 with ceiling 0.89 sets the gain to 0.5, which takes about 2880 samples
    // to recover.
    limiterGain_ = std::min(1.f, limiterGain_ + release_);
    if (level * limiterGain_ > def_.ceiling) limiterGain_ = def_.ceiling / level;
    out[i] *= limiterGain_;
    peak_ = std::max(peak_, std::fabs(out[i]));
    lowestGain_ = std::min(lowestGain_, limiterGain_);
  }
}

}  // namespace gf::engine
