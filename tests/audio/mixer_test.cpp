// The mixer: voice limits, merged plays, the peak limiter and pitch; with plain test tones.
#include "engine/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace gf::engine {
namespace {

// Turns seconds into sample counts for clips and mix buffers alike, so the two compare directly:
// at pitch 1 a 0.2 s clip lasts 9600 output samples.
constexpr int kRate = 48000;

// A loud 200 Hz tone of `seconds`, fading out over its length.
std::shared_ptr<const std::vector<float>> Tone(float seconds, float level = 0.8f) {
  auto samples = std::make_shared<std::vector<float>>(static_cast<size_t>(seconds * kRate));
  // The fade starts at full level, so the first crest, a quarter period or 60 samples in, still
  // has almost the whole of `level`. With no samples the loop is not entered and nothing divides
  // by zero.
  for (size_t i = 0; i < samples->size(); ++i)
    (*samples)[i] = level * std::sin(6.2831853f * 200.f * i / kRate) * (1.f - float(i) / samples->size());
  return samples;
}

std::vector<float> MixFor(Mixer& mixer, float seconds) {
  std::vector<float> out(static_cast<size_t>(seconds * kRate));
  // Mixing is also how these tests let time pass: callers that drop the returned samples just want
  // the voices moved on.
  mixer.Mix(out.data(), out.size());
  return out;
}

float Peak(const std::vector<float>& s) {
  float p = 0.f;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

TEST(Mixer, ATenBulletVolleyInOneInstantIsOneLouderVoiceThatDoesNotClip) {
  Mixer mixer;
  const int shot = mixer.AddClip(Tone(0.3f), 3);
  EXPECT_EQ(mixer.Play(shot), PlayOutcome::Started);
  // Nothing is mixed between the ten plays, so no time passes and they all fall in one merge
  // window. Merged plays take no voice, which is why the clip's limit of 3 does not come into it.
  for (int i = 1; i < 10; ++i) EXPECT_EQ(mixer.Play(shot), PlayOutcome::Merged) << i;
  EXPECT_EQ(mixer.activeVoices(), 1);

  const std::vector<float> out = MixFor(mixer, 0.3f);
  // Ten copies would reach 8.0 unmixed; merged and limited it stays under the ceiling yet is
  // louder than one shot.
  EXPECT_LE(Peak(out), MixerDef{}.ceiling + 1e-6f);
  EXPECT_GT(Peak(out), 0.8f * 0.98f);
  EXPECT_LT(mixer.lowestLimiterGain(), 1.f) << "the merged voice (gain 2) should have been limited";
}

TEST(Mixer, VoiceLimitsPerSoundAndInAllLetTheOldestGiveWay) {
  MixerDef def{.maxVoices = 6};
  Mixer mixer(def);
  const int shot = mixer.AddClip(Tone(1.f), 3);
  std::vector<int> others;
  for (int i = 0; i < 8; ++i) others.push_back(mixer.AddClip(Tone(1.f, 0.3f), 4));

  // Plays 50 ms apart (past the merge window): the fourth shot steals the first's place.
  std::vector<PlayOutcome> outcomes;
  for (int i = 0; i < 5; ++i) {
    outcomes.push_back(mixer.Play(shot));
    // 50 ms is far less than the 1 s clip, so the first three shots are all still sounding when
    // the fourth is played at 150 ms and has to take a place.
    MixFor(mixer, 0.05f);
  }
  EXPECT_EQ(outcomes,
            (std::vector<PlayOutcome>{PlayOutcome::Started, PlayOutcome::Started, PlayOutcome::Started,
                                      PlayOutcome::Stole, PlayOutcome::Stole}));
  EXPECT_EQ(mixer.activeVoices(shot), 3);

  // Eight clips played once each on top of three sounding shots ask for 11 voices. No clip here
  // reaches its own limit of 4, so the limit of 6 for the whole mix decides.
  for (int clip : others) mixer.Play(clip);
  EXPECT_EQ(mixer.activeVoices(), 6) << "never more voices than the mix's limit";
  const std::vector<float> out = MixFor(mixer, 0.5f);
  EXPECT_LE(Peak(out), def.ceiling + 1e-6f);
  EXPECT_GT(Peak(out), 0.3f);
}

TEST(Mixer, VoicesEndWithTheirSamplesAndPitchChangesTheLength) {
  Mixer mixer;
  const int clip = mixer.AddClip(Tone(0.2f), 4);
  mixer.Play(clip, 1.f, 2.f);  // an octave up: done in 0.1 s
  // At pitch 2 the 9600 samples last about 4800 outputs: 0.09 s mixes some 4320 and leaves the
  // voice sounding, and the next 0.02 s takes it past its end.
  MixFor(mixer, 0.09f);
  EXPECT_EQ(mixer.activeVoices(), 1);
  MixFor(mixer, 0.02f);
  EXPECT_EQ(mixer.activeVoices(), 0);

  mixer.Play(clip);
  MixFor(mixer, 0.19f);
  EXPECT_EQ(mixer.activeVoices(), 1);
  // The voice runs out about 0.01 s into this buffer, so its end has to be exact zeros and not
  // leftovers of the tone.
  const std::vector<float> tail = MixFor(mixer, 0.1f);
  EXPECT_EQ(mixer.activeVoices(), 0);
  EXPECT_EQ(tail.back(), 0.f) << "silence after the last voice";
}

TEST(Mixer, PlaysThatCannotSoundAreDropped) {
  Mixer mixer;
  const int clip = mixer.AddClip(Tone(0.1f), 2);
  const int empty = mixer.AddClip(std::make_shared<const std::vector<float>>(), 2);
  struct Case {
    const char* what;
    int clip;
    float gain, pitch;
  };
  // Each case spoils one argument and keeps the others playable, so a failure points at a single
  // check.
  for (const Case& c : {Case{"unknown clip", 42, 1.f, 1.f}, Case{"negative clip", -1, 1.f, 1.f},
                        Case{"empty clip", empty, 1.f, 1.f}, Case{"zero gain", clip, 0.f, 1.f},
                        Case{"NaN gain", clip, NAN, 1.f}, Case{"zero pitch", clip, 1.f, 0.f},
                        Case{"infinite pitch", clip, 1.f, INFINITY}})
    EXPECT_EQ(mixer.Play(c.clip, c.gain, c.pitch), PlayOutcome::Dropped) << c.what;
  EXPECT_EQ(mixer.activeVoices(), 0);
}

}  // namespace
}  // namespace gf::engine
