// The on-screen test panel on the first level: its switch, the damage steps that the next bullets
// carry, and the reload that leaves the stored level alone.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "game/player/bullet.h"
#include "game/player/player_gun.h"
#include "game/ui/ui_manager.h"
#include "tests/screens/screens_run.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

TEST(TestPanel, TheSwitchShowsAndHidesItAndTwoPressesLeaveItAsItWas) {
  ScreensRun s({.scene = "3"});
  s.run.Frames(2);
  UIManager& ui = s.ui();
  // Read from the scene instead of assumed, so the test holds whether the panel starts open or
  // closed.
  const bool authored = Shown(ui.testPanel());
  s.Tap(*ui.testSwitchButton());
  EXPECT_EQ(Shown(ui.testPanel()), !authored);
  s.Tap(*ui.testSwitchButton());
  EXPECT_EQ(Shown(ui.testPanel()), authored);
  EXPECT_EQ(s.state(), 1) << "a press on the switch is a press on a button: play did not start";
  EXPECT_EQ(s.Haptics(), Strings{}) << "test buttons play no haptic";
}

TEST(TestPanel, ThreeDamageDownPressesFromFiveGiveMinusOneAndTheNextBulletsCarryIt) {
  ScreensRun s({.scene = "3"});
  s.run.Frames(2);
  UIManager& ui = s.ui();
  PlayerGun* gun = s.engine().activeScene()->FindComponent<PlayerGun>();
  ASSERT_NE(gun, nullptr);
  // A known start makes the steps traceable: each press takes off 2, so 5 goes to 3, 1 and -1.
  gun->hitDamage = 5.f;
  s.Tap(*ui.testSwitchButton());
  for (int i = 0; i < 3; ++i) s.Tap(*ui.testDamageDownButton());
  EXPECT_FLOAT_EQ(gun->hitDamage, -1.f) << "no lower bound";
  // Up and down must be equal steps, also below zero: -1 goes to 1 and back to -1.
  s.Tap(*ui.testDamageUpButton());
  s.Tap(*ui.testDamageDownButton());
  EXPECT_FLOAT_EQ(gun->hitDamage, -1.f);

  // The press that starts play fires on its release.
  s.TapAt({540, 960});
  // State 1 is waiting and 2 is playing. Without play there would be no bullets to look at.
  ASSERT_EQ(s.state(), 2);
  s.run.Frames(2);
  // Counted so that the loop cannot pass by finding no active bullet.
  int fired = 0;
  for (Bullet* bullet : s.engine().activeScene()->FindComponents<Bullet>()) {
    if (!bullet->object().IsActiveInTree()) continue;
    ++fired;
    EXPECT_FLOAT_EQ(bullet->damage, -1.f);
  }
  EXPECT_GT(fired, 0) << "no bullet was fired to carry the damage";
}

TEST(TestPanel, ReloadOnTheFirstLevelPlaysItAgainWithoutAdvancing) {
  ScreensRun s({.scene = "3"});
  s.run.Frames(2);
  // Kept only to compare addresses. It must not be dereferenced after the reload, when the old
  // scene has been replaced.
  const engine::Scene* before = s.engine().activeScene();
  s.Tap(*s.ui().testSwitchButton());
  s.Tap(*s.ui().testReloadButton());
  s.run.Frames(1);
  EXPECT_NE(s.engine().activeScene(), before);
  EXPECT_EQ(s.run.activeIndex(), 3);
  EXPECT_EQ(s.Setting("LevelToLoad"), -1000) << "nothing stored, nothing advanced";
  // The reload reports a second start, with no fail or complete event between the two.
  EXPECT_EQ(GameRun::Progressions(s.run.Dump()), (Strings{"start Level_001", "start Level_001"}));
}

}  // namespace
}  // namespace gf::game::testing
