// The win and lose panels and what their buttons do, on the real level scenes. The level is won
// by emptying its enemy list and refreshing it (as the last enemy's death does) and lost through
// LevelManager::LevelFailed (the player's death does the same).
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/level_manager.h"
#include "game/ui/store_manager.h"
#include "game/ui/ui_manager.h"
#include "tests/screens/screens_run.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

// Goes through EnemyManager::instance, so a level scene must be running. The list is emptied
// first, so that the refresh finds no enemy left.
void Win() {
  EnemyManager::instance->enemyList.clear();
  EnemyManager::instance->RefreshEnemyList();
}

// A level started by a press on the middle of the screen.
void StartPlay(ScreensRun& s) {
  // The scene gets two frames to start before the press. A failed ASSERT here leaves only this
  // helper; the calling test runs on.
  s.run.Frames(2);
  s.TapAt({540, 960});
  ASSERT_EQ(s.state(), 2);
}

TEST(EndPanels, WinDropsInAfterTwoSecondsThenItsButtonPopsInAndBecomesPressable) {
  struct Case {
    const char* what;
    bool win;
    float delay;
  };
  for (const Case& c : {Case{"win", true, 2.f}, Case{"lose", false, 0.5f}}) {
    ScreensRun s({.scene = "3"});
    StartPlay(s);
    UIManager& ui = s.ui();
    engine::SceneObject* panel = c.win ? ui.winUI() : ui.loseUI();
    engine::Button* button = c.win ? ui.nextLevelButton() : ui.restartButton();
    // Read before the level ends, because the drop overwrites it. It must not be 0, or a panel
    // that never moved would pass as one that arrived.
    const float authoredY = panel->Find<engine::UiRect>()->anchoredY();
    ASSERT_NE(authoredY, 0.f) << "panels are authored away from their place";
    c.win ? Win() : LevelManager::instance->LevelFailed();
    EXPECT_TRUE(Shown(panel)) << c.what;
    EXPECT_FALSE(Shown(ui.levelInfoUI()));

    s.Seconds(c.delay - 0.1f);
    EXPECT_FLOAT_EQ(panel->Find<engine::UiRect>()->anchoredY(), authoredY)
        << c.what << ": moved before its delay";
    s.Seconds(1.2f);
    EXPECT_FLOAT_EQ(panel->Find<engine::UiRect>()->anchoredY(), 0.f) << c.what;
    EXPECT_FALSE(button->IsInteractable()) << c.what << ": pressable while it pops in";
    s.Seconds(0.6f);
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.f) << c.what;
    EXPECT_TRUE(button->IsInteractable()) << c.what;

    // A second end event while the panel shows moves nothing and keeps the button pressable.
    c.win ? Win() : LevelManager::instance->LevelFailed();
    // Four seconds outlast the whole 3.7 s win sequence, so a replay started by the second event
    // would have time to show.
    for (int i = 0; i < 4; ++i) {
      s.Seconds(1.f);
      EXPECT_TRUE(Shown(panel)) << c.what;
      EXPECT_FLOAT_EQ(panel->Find<engine::UiRect>()->anchoredY(), 0.f) << c.what;
      EXPECT_FLOAT_EQ(button->transform().localScale().x, 1.f) << c.what;
      EXPECT_TRUE(button->IsInteractable()) << c.what;
    }
  }
}

TEST(EndPanels, RestartReportsTheFailureAndReloadsTheLevel) {
  // The stored counter is zero-based: 1 is reported as Level_002.
  ScreensRun s({.scene = "4", .storedSettings = {{"LevelToLoad", 1}}});
  StartPlay(s);
  LevelManager::instance->LevelFailed();
  // The lose delay of 0.5 s plus 1.7 s for the drop and the pop; before that the button takes no
  // press.
  s.Seconds(2.2f);
  // Kept only to compare addresses; it must not be followed once the level has been reloaded.
  const engine::Scene* before = s.engine().activeScene();
  s.Tap(*s.ui().restartButton());
  s.run.Frames(1);
  EXPECT_NE(s.engine().activeScene(), before) << "the level was not loaded again";
  EXPECT_EQ(s.run.activeIndex(), 4);
  EXPECT_EQ(s.state(), 1) << "the reloaded level waits at its start screen";
  EXPECT_EQ(GameRun::Progressions(s.run.Dump()),
            (Strings{"start Level_002", "fail Level_002", "start Level_002"}));
  EXPECT_EQ(s.Setting("LevelToLoad"), 1);
  // RigidImpact belongs to the shot, SoftImpact to the button press.
  EXPECT_EQ(s.Haptics(), (Strings{"RigidImpact", "SoftImpact"})) << "the starting press fired one shot";
}

// The next-level press and the unlock-progress panel, for the first gun to win (HammerShot, at
// position 1) and the level's 25 points a win.
struct PanelCase {
  const char* what;
  int stored;    // HammerShot's stored percentage
  int amount;    // the store's points per win
  // Not the expected value but an upper bound, itself excluded, for the number shown one second
  // after the press.
  int shownMid;  // -1: not checked
  const char* shownEnd;
  // May pass 100, unlike the text shown: 90 + 25 stores 115 while the panel stops at "100 %".
  int storedAfter;
  bool unlocks;
};

class UnlockPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(UnlockPanel, CountsUpStoresAndLeaves) {
  const PanelCase& c = GetParam();
  ScreensRun s({.scene = "3", .storedSettings = {{"HammerShotunlockPercentage", c.stored}}});
  StartPlay(s);
  // Replaces the scene's own amount, and has to be set before the next-level press that starts the
  // count-up.
  StoreManager::instance->unlockIncreaseAmount = c.amount;
  Win();
  // Long enough for the win panel to drop and its button to become pressable.
  s.Seconds(3.6f);
  UIManager& ui = s.ui();
  s.Tap(*ui.nextLevelButton());  // the press lands on the frame after the tap began
  EXPECT_EQ(s.Setting("LevelToLoad"), 1) << "the press advances the stored level";
  EXPECT_EQ(s.Haptics(), (Strings{"RigidImpact", "SoftImpact"})) << "the starting press fired one shot";
  EXPECT_TRUE(Shown(ui.unlockItemParent()));
  EXPECT_FALSE(Shown(ui.winUI())) << "the pressed panel hides at once";
  EXPECT_EQ(ui.unlockPercentageText()->text, std::to_string(c.stored) + " %");
  // The fill is the percentage as a fraction: 75 stored gives 0.75.
  EXPECT_FLOAT_EQ(ui.gunImageUnLock()->fillAmount, c.stored / 100.f);
  EXPECT_EQ(ui.gunImageUnLock()->sprite.path, "sprites/gun_hammer_shot.png");
  EXPECT_EQ(ui.gunImageLocked()->sprite.path, "sprites/gun_hammer_shot_locked.png");

  s.Seconds(0.4f);
  EXPECT_EQ(ui.shownPercentage(), c.stored) << "the count-up waits half a second";
  // One second after the press, half of it spent waiting. From 90 the number must now lie strictly
  // between 90 and 100.
  s.Seconds(0.6f);  // mid count-up
  if (c.shownMid >= 0) {
    EXPECT_GT(ui.shownPercentage(), c.stored);
    EXPECT_LT(ui.shownPercentage(), c.shownMid);
  } else {
    EXPECT_EQ(ui.unlockPercentageText()->text, std::to_string(c.stored) + " %") << "the display holds";
  }
  s.Seconds(0.5f);  // the count-up has ended (1.5 s after the press)
  EXPECT_EQ(ui.unlockPercentageText()->text, c.shownEnd);
  EXPECT_EQ(s.Setting("HammerShotunlockPercentage"), c.storedAfter);
  // The fallback of 0 makes a key that was never written read as locked.
  EXPECT_EQ(s.Setting("HammerShotisUnlocked", 0), c.unlocks ? 1 : 0);
  // 1 is HammerShot's position, left for the store to present; -1 is the fallback when nothing was
  // written.
  EXPECT_EQ(s.Setting("gunToPreview", -1), c.unlocks ? 1 : -1);
  EXPECT_EQ(s.run.activeIndex(), 3);

  if (!c.unlocks) {
    // The count-up ended at 1.5 s, so the load is due at 2.0 s: these two steps look at 1.9 s and
    // 2.1 s.
    s.Seconds(0.4f);
    EXPECT_EQ(s.run.activeIndex(), 3) << "the next level waits half a second after the count-up";
    s.Seconds(0.2f);
    EXPECT_EQ(s.run.activeIndex(), 4);
    return;
  }
  s.Seconds(0.4f);
  EXPECT_FALSE(Shown(ui.unlockItemParent())) << "the panel hides 0.3 s into the store load";
  EXPECT_LT(ui.topCurtain()->anchoredY(), 1300.f) << "the curtains are closing";
  // Now 2.8 s after the press, with the store due at 3.0 s. The 40 frames allowed below cover the
  // remaining 0.2 s with room to spare.
  s.Seconds(0.9f);
  EXPECT_FLOAT_EQ(ui.topCurtain()->anchoredY(), 0.f) << "closed within a second";
  EXPECT_FLOAT_EQ(ui.bottomCurtain()->anchoredY(), 0.f);
  EXPECT_EQ(s.run.activeIndex(), 3) << "the store loads 1.5 s after the count-up";
  EXPECT_GE(s.run.FramesUntilScene(2, 40), 0) << "the store scene never came";
}

// The last argument names each case after its text, which must therefore hold only letters, digits
// or underscores. 75 + 25 pins the limit: exactly 100 already unlocks.
INSTANTIATE_TEST_SUITE_P(Cases, UnlockPanel,
                         ::testing::Values(PanelCase{"fromZero", 0, 25, 25, "25 %", 25, false},
                                           PanelCase{"pastOneHundred", 90, 25, 100, "100 %", 115, true},
                                           PanelCase{"exactlyOneHundred", 75, 25, 100, "100 %", 100, true},
                                           PanelCase{"amountZeroHolds", 40, 0, -1, "40 %", 40, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(UnlockPanel, WithEveryGunWonTheNextLevelLoadsAtOnce) {
  std::map<std::string, int32_t> stored{{"LevelToLoad", 2}};
  // With all three marked as unlocked, no gun is left to gain points, so the press skips the
  // panel.
  for (const char* gun : {"HammerShot", "Mp7", "Deagle"}) stored[std::string(gun) + "isUnlocked"] = 1;
  ScreensRun s({.scene = "3", .storedSettings = stored});
  StartPlay(s);
  Win();
  s.Seconds(3.6f);
  s.Tap(*s.ui().nextLevelButton());
  s.run.Frames(1);
  // The win raises the counter from 2 to 3, and the level scenes begin at index 3, so 3 + 3 = 6.
  EXPECT_EQ(s.run.activeIndex(), 6) << "no panel, no wait: LevelToLoad 3 selects the fourth level scene";
  // -1000 is what Setting returns for a missing key, so this proves that nothing was stored.
  EXPECT_EQ(s.Setting("HammerShotunlockPercentage"), -1000) << "no percentage was touched";
  EXPECT_EQ(GameRun::Progressions(s.run.Dump()),
            (Strings{"start Level_003", "complete Level_003", "start Level_004"}));
}

}  // namespace
}  // namespace gf::game::testing
