// The haptics switch read at every pulse, and what each operation asks of the library.
#include "game/flow/haptic_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/flow/flow_world.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

// The call order matters: the expected list in the on/off test names the pulses in this same
// order, with the continuous one last.
void PlayEveryOperation(engine::Engine& e) {
  HapticManager::SelectionVibration(e);
  HapticManager::SuccessVibration(e);
  HapticManager::WarningVibration(e);
  HapticManager::FailVibration(e);
  HapticManager::LightVibration(e);
  HapticManager::MediumVibration(e);
  HapticManager::HeavyVibration(e);
  HapticManager::RigidVibration(e);
  HapticManager::SoftVibration(e);
  HapticManager::ContiniousVibrations(e, 0.5f, 0.25f, 0.75f);
}

// Each case gets its own FlowWorld, so neither the stored switch nor the recorded pulses carry
// over. The values 2 and -1 show that the switch is compared with 1 and not merely tested for
// being nonzero.
TEST(HapticManager, PlaysOnlyWhenHapticOnReadsExactlyOne) {
  struct Case {
    const char* what;
    std::optional<int32_t> stored;
    bool plays;
  };
  const Case cases[] = {{"a new player", std::nullopt, true},
                        {"on", 1, true},
                        {"off", 0, false},
                        {"2", 2, false},
                        {"-1", -1, false}};
  for (const Case& c : cases) {
    FlowWorld world;
    // For the new player the key is left unwritten rather than set to 1, so this case exercises
    // the default that applies when nothing is stored.
    if (c.stored) world.settings->SetInt(kHapticOnKey, *c.stored);
    PlayEveryOperation(world.engine);
    if (c.plays) {
      EXPECT_EQ(world.HapticsPlayed(),
                (Strings{"Selection", "Success", "Warning", "Failure", "LightImpact", "MediumImpact",
                         "HeavyImpact", "RigidImpact", "SoftImpact", "continuous"}))
          << c.what;
    } else {
      // The raw records are checked here instead of the played names, so a call that reached the
      // library in whatever form would fail the case.
      EXPECT_TRUE(world.haptics->Records().empty()) << c.what << ": no library call at all";
    }
  }
}

// Records are in call order: index 0 is the preset and index 1 the continuous pulse. The three
// continuous values all differ, so swapping two arguments on the way to the library would show.
TEST(HapticManager, PresetsFallBackAndRumbleNothingWhileContinuousPassesItsValues) {
  FlowWorld world;
  HapticManager::RigidVibration(world.engine);
  HapticManager::ContiniousVibrations(world.engine, 0.5f, 0.25f, 0.75f);
  const auto& preset = world.haptics->Records()[0];
  EXPECT_EQ(preset["fallBackToVibration"], true);
  EXPECT_EQ(preset["rumbleControllers"], false);
  EXPECT_EQ(preset["controllerId"], engine::kAllControllers);
  const auto& continuous = world.haptics->Records()[1];
  EXPECT_FLOAT_EQ(continuous["intensity"].get<float>(), 0.5f);
  EXPECT_FLOAT_EQ(continuous["sharpness"].get<float>(), 0.25f);
  EXPECT_FLOAT_EQ(continuous["duration"].get<float>(), 0.75f);
  EXPECT_EQ(continuous["fallBackToVibration"], false);
  EXPECT_EQ(continuous["rumbleControllers"], false);
}

// The switch goes from unset (on) to 0 to 1 within one world. Five pulses are asked for and two
// are recorded, which shows that the three asked for while off are dropped, not kept and played
// once the switch is back on.
TEST(HapticManager, ASwitchChangeAppliesAtTheNextPulse) {
  FlowWorld world;
  HapticManager::RigidVibration(world.engine);
  world.settings->SetInt(kHapticOnKey, 0);
  for (int shot = 0; shot < 3; ++shot) HapticManager::RigidVibration(world.engine);  // an Mp7 burst
  world.settings->SetInt(kHapticOnKey, 1);
  HapticManager::SuccessVibration(world.engine);
  EXPECT_EQ(world.HapticsPlayed(), (Strings{"RigidImpact", "Success"}));
}

}  // namespace
}  // namespace gf::game::testing
