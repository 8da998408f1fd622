// The audio service: rendering sounds from their recipes, the play records and the null output.
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/audio/synth.h"
#include "engine/core/time.h"

namespace gf::engine {
namespace {

// Checks two layers: Synthesize, which turns a recipe into samples, and Audio, which plays and
// records named sounds. The shared recipe is a 0.2 s square sweep with noise from 0.05 to 0.15 s
// inside it. No device is involved: the tests move playback on with Feed and set the frame number
// by hand through the clock.
SoundDef Beep() {
  return {
      .tones = {{.wave = Waveform::Square, .startHz = 880.f, .endHz = 440.f, .length = 0.2f, .decay = 0.05f},
                {.wave = Waveform::Noise, .delay = 0.05f, .length = 0.1f, .gain = 0.5f, .lowPassHz = 2000.f}},
      .peak = 0.6f};
}

TEST(Synth, RendersTheRecipeAtItsPeakTheSameEachTime) {
  const std::vector<float> a = Synthesize(Beep(), 48000);
  // The tone that ends last sets the length: 0.2 s at 48000 Hz is 9600 samples, plus one.
  ASSERT_EQ(a.size(), static_cast<size_t>(0.2f * 48000) + 1);
  float peak = 0.f;
  for (float v : a) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_NEAR(peak, 0.6f, 1e-5f);
  EXPECT_NEAR(a.back(), 0.f, 1e-3f) << "tones end at zero, not on a step";
  // Exact equality also covers the noise tone, so its random values must repeat from call to call.
  EXPECT_EQ(Synthesize(Beep(), 48000), a);
}

TEST(Synth, TonesThatCannotSoundAreLeftOut) {
  EXPECT_TRUE(Synthesize({}, 48000).empty());
  EXPECT_TRUE(Synthesize(Beep(), 0).empty());
  // Each added tone has one bad value: a NaN length, a negative frequency or a negative delay. Two
  // of them last 3 s, so keeping either would lengthen the result.
  SoundDef broken = Beep();
  broken.tones.push_back({.length = NAN});
  broken.tones.push_back({.startHz = -5.f, .length = 3.f});
  broken.tones.push_back({.delay = -1.f, .length = 3.f});
  EXPECT_EQ(Synthesize(broken, 48000), Synthesize(Beep(), 48000));
}

TEST(Audio, RecordsEveryPlayWithItsFrameKeepingTheLatest) {
  Time clock;
  Audio audio(AudioDef{.maxKeptRecords = 3, .clock = &clock});
  audio.AddSound("Beep", Beep(), {.maxVoices = 2});
  clock.framesDone = 5;
  EXPECT_EQ(audio.Play("Beep"), PlayOutcome::Started);
  EXPECT_EQ(audio.Play("Nothing"), PlayOutcome::Dropped) << "an unknown name plays nothing";
  for (int i = 0; i < 3; ++i) {
    clock.framesDone = 10 + i;
    audio.Feed(0.05f);  // past the merge window
    audio.Play("Beep");
  }
  EXPECT_EQ(audio.playCount(), 5);
  // Five plays were counted, the unknown name included, but only the latest three are kept: frames
  // 10, 11 and 12.
  ASSERT_EQ(audio.records().size(), 3u);
  EXPECT_EQ(audio.records().front().frame, 10);
  EXPECT_EQ(audio.records().back().frame, 12);
  // The feeds total 0.15 s, less than one 0.2 s beep, so both voices are still busy and the last
  // play has to take one over.
  EXPECT_EQ(audio.records().back().outcome, PlayOutcome::Stole);

  const nlohmann::json dump = audio.DumpJson();
  EXPECT_EQ(dump["output"], "null");
  EXPECT_EQ(dump["plays"], 5);
  EXPECT_EQ(dump["recent"].size(), 3u);
  EXPECT_EQ(dump["recent"][0]["sound"], "Beep");
}

TEST(Audio, TheNullOutputPlaysSoundsOutInGameTime) {
  Audio audio;
  audio.AddSound("Beep", Beep());
  audio.Play("Beep");
  for (int frame = 0; frame < 6; ++frame) audio.Feed(1.f / 60.f);  // 0.1 s
  EXPECT_EQ(audio.mixer().activeVoices(), 1);
  EXPECT_GT(audio.mixer().peak(), 0.1f);
  // Thirteen frames make about 0.217 s, just past the 0.2 s beep, so its voice is released.
  for (int frame = 0; frame < 7; ++frame) audio.Feed(1.f / 60.f);
  EXPECT_EQ(audio.mixer().activeVoices(), 0);
}

}  // namespace
}  // namespace gf::engine
