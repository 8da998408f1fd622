/*
 * Calls the recording haptics back-end and checks what it leaves behind: a JSON record and a log
 * line for each call, with a "felt" field that tells a haptic from a vibration or nothing. Fixture
 * joins the back-end to a log vector and chooses whether the device supports haptics. The tests go
 * from plain calls and their flags, through preset names and the fallback on an unsupported
 * device, to numbers outside their range.
 */
#include "engine/services/recording_haptics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gf::engine {
namespace {

using nlohmann::json;

// The log is declared before the back-end, so it exists first and is destroyed last. The callback
// holds this, so a Fixture must stay where it was built and not be copied.
struct Fixture {
  std::vector<std::string> log;
  RecordingHaptics haptics;
  explicit Fixture(bool supported = true)
      : haptics({.supported = supported, .log = [this](std::string_view line) { log.emplace_back(line); }}) {}
};

TEST(RecordingHaptics, RecordsEveryCallInOrderWithItsFlags) {
  Fixture f;
  f.haptics.PlayPreset(HapticPreset::RigidImpact);  // the game's preset flags are the defaults
  f.haptics.PlayPreset(HapticPreset::Selection,
                       {.fallBackToVibration = false, .rumbleControllers = true, .controllerId = 2});
  f.haptics.PlayContinuous({.intensity = 0.5f, .sharpness = 0.25f, .duration = 1.5f});

  // The values 0.5, 0.25 and 1.5 are exact in binary, so the floats passed in equal the parsed
  // doubles without a tolerance.
  const json expected = json::parse(R"([
    {"call":"preset","preset":"RigidImpact","fallBackToVibration":true,"rumbleControllers":false,
     "controllerId":-1,"felt":"haptic"},
    {"call":"preset","preset":"Selection","fallBackToVibration":false,"rumbleControllers":true,
     "controllerId":2,"felt":"haptic"},
    {"call":"continuous","intensity":0.5,"sharpness":0.25,"duration":1.5,"fallBackToVibration":false,
     "rumbleControllers":false,"controllerId":-1,"felt":"haptic"}
  ])");
  EXPECT_EQ(f.haptics.Records(), expected);
  ASSERT_EQ(f.log.size(), 3u);
  EXPECT_EQ(f.log[0], "haptics: preset RigidImpact (fallback on, controllers off)");
  EXPECT_EQ(f.log[1], "haptics: preset Selection (fallback off, controllers #2)");
  EXPECT_EQ(f.log[2].rfind("haptics: continuous intensity 0.5", 0), 0u) << f.log[2];
}

TEST(RecordingHaptics, EveryPresetHasItsOwnName) {
  Fixture f;
  // Written out by hand in the same order as the names below, so a new preset has to be added to
  // both lists.
  const HapticPreset all[] = {
      HapticPreset::Selection,   HapticPreset::Success,     HapticPreset::Warning,
      HapticPreset::Failure,     HapticPreset::LightImpact, HapticPreset::MediumImpact,
      HapticPreset::HeavyImpact, HapticPreset::RigidImpact, HapticPreset::SoftImpact};
  for (HapticPreset preset : all) f.haptics.PlayPreset(preset);
  std::vector<std::string> names;
  for (const json& record : f.haptics.Records()) names.push_back(record["preset"]);
  EXPECT_EQ(names, (std::vector<std::string>{"Selection", "Success", "Warning", "Failure", "LightImpact",
                                             "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact"}));
}

TEST(RecordingHaptics, DeviceWithoutHapticsFallsBackOnlyWhenAsked) {
  Fixture f(/*supported=*/false);
  EXPECT_FALSE(f.haptics.IsSupported());
  // Preset options fall back to vibration by default, so this call is felt as one. The next turns
  // the fallback off and is felt as nothing.
  f.haptics.PlayPreset(HapticPreset::SoftImpact);
  f.haptics.PlayPreset(HapticPreset::SoftImpact, {.fallBackToVibration = false});
  f.haptics.PlayContinuous({.intensity = 1, .sharpness = 1, .duration = 0.2f});
  const json& records = f.haptics.Records();
  EXPECT_EQ(records[0]["felt"], "vibration");
  EXPECT_EQ(records[1]["felt"], "nothing");
  EXPECT_EQ(records[2]["felt"], "nothing");  // a continuous haptic has no fallback by default
}

TEST(RecordingHaptics, ContinuousValuesOutOfRangeAreClampedOrRefused) {
  struct Case {
    ContinuousHaptic in;
    float intensity, sharpness, duration;
    bool refused;
  };
  const float nan = std::nanf("");
  // Intensity and sharpness are forced into 0 to 1: 1.5 becomes 1, -0.2 becomes 0 and NaN becomes
  // 0. A negative or infinite duration is refused and recorded as 0, while a duration of exactly 0
  // is accepted.
  const Case cases[] = {
      {{.intensity = 1.5f, .sharpness = -0.2f, .duration = 0.3f}, 1.0f, 0.0f, 0.3f, false},
      {{.intensity = nan, .sharpness = 0.5f, .duration = 0.3f}, 0.0f, 0.5f, 0.3f, false},
      {{.intensity = 0.5f, .sharpness = 0.5f, .duration = -1.0f}, 0.5f, 0.5f, 0.0f, true},
      {{.intensity = 0.5f, .sharpness = 0.5f, .duration = INFINITY}, 0.5f, 0.5f, 0.0f, true},
      {{.intensity = 0.0f, .sharpness = 1.0f, .duration = 0.0f}, 0.0f, 1.0f, 0.0f, false},
  };
  for (const Case& c : cases) {
    // A new fixture for each case keeps record 0 and the single log line tied to that case.
    Fixture f;
    f.haptics.PlayContinuous(c.in);
    const json& record = f.haptics.Records().at(0);
    SCOPED_TRACE(record.dump());
    EXPECT_FLOAT_EQ(record["intensity"].get<float>(), c.intensity);
    EXPECT_FLOAT_EQ(record["sharpness"].get<float>(), c.sharpness);
    EXPECT_FLOAT_EQ(record["duration"].get<float>(), c.duration);
    // The key exists only on a refused call, so its presence is tested and not its value.
    EXPECT_EQ(record.contains("refused"), c.refused);
    EXPECT_EQ(record["felt"], c.refused ? "nothing" : "haptic");
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0].find("refused") != std::string::npos, c.refused) << f.log[0];
    EXPECT_NO_THROW(f.haptics.Records().dump());  // NaN never reaches a record
  }
}

}  // namespace
}  // namespace gf::engine
