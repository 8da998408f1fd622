// The start screen on the real level scene: which presses start play, the level number, the
// haptics switch, the counter, and what each state shows.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/event_manager.h"
#include "game/shared/hit_indicator_display.h"
#include "game/ui/ui_manager.h"
#include "tests/screens/screens_run.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;
// ScreensRun::state() returns the state as a plain int, so these must match the values of
// GameStates.
constexpr int kBegin = 1, kInGame = 2, kStore = 5;

// Each case gets a run of its own, since a press that changes the state would spoil the next one.
// The button's face is a child of the button, and pressing it must count as pressing the button;
// labels let the press through to the game.
TEST(StartScreen, OnlyTheButtonsHoldTheStartAndAPressOnALabelStartsPlay) {
  struct Case {
    const char* what;
    const char* path;  // below the level's interface
    int stateAfter;
  };
  // The store button leaves Begin for Store (its own press), never for play.
  const Case cases[] = {
      {"the store button", "/Canvas/Screens/StoreUI/StoreButton", kStore},
      {"the haptics button", "/Canvas/Screens/StartScreen/HapticButton", kBegin},
      {"the haptics button's face", "/Canvas/Screens/StartScreen/HapticButton/HapticOn", kBegin},
      {"the level number label", "/Canvas/Screens/StartScreen/LevelBadge/LevelNumber", kInGame},
      {"the prompt label", "/Canvas/Screens/StartScreen/Prompt", kInGame},
  };
  for (const Case& c : cases) {
    ScreensRun s({.scene = "3"});
    s.run.Frames(2);
    ASSERT_EQ(s.state(), kBegin);
    s.Tap(*s.Find(c.path));
    // One frame beyond the two of the tap, so that the press has taken effect before the state is
    // read.
    s.run.Frames(1);
    EXPECT_EQ(s.state(), c.stateAfter) << c.what;
  }
}

// The label is the stored counter plus one: nothing stored gives "LEVEL 1", 7 gives "LEVEL 8".
// With no HapticOn stored, the switch starts as on.
TEST(StartScreen, ShowsTheLevelNumberTheStoreAndTheStoredHapticsFace) {
  struct Case {
    std::map<std::string, int32_t> stored;
    const char* level;
    bool hapticsOn;
  };
  const Case cases[] = {{{}, "LEVEL 1", true}, {{{"LevelToLoad", 7}, {"HapticOn", 0}}, "LEVEL 8", false}};
  for (const Case& c : cases) {
    // The second case runs scene 4 yet expects "LEVEL 8", so the number must come from the stored
    // counter and not from the scene.
    ScreensRun s({.scene = c.stored.count("LevelToLoad") ? "4" : "3", .storedSettings = c.stored});
    s.run.Frames(2);
    UIManager& ui = s.ui();
    EXPECT_EQ(ui.levelNumberText()->text, c.level);
    EXPECT_TRUE(Shown(ui.startUI()));
    EXPECT_TRUE(Shown(&ui.storeButton()->object()));
    EXPECT_FALSE(Shown(ui.levelInfoUI()));
    EXPECT_TRUE(Shown(&ui.hapticButton()->object()));
    EXPECT_EQ(Shown(ui.hapticOpenImage()), c.hapticsOn) << c.level;
    EXPECT_EQ(Shown(ui.hapticCloseImage()), !c.hapticsOn) << c.level;
  }
}

TEST(StartScreen, PlayShowsTheCounterAndHidesTheStoreAndHapticsButtons) {
  ScreensRun s({.scene = "3"});
  s.run.Frames(2);
  UIManager& ui = s.ui();
  EnemyManager& enemies = *EnemyManager::instance;
  // The text is killed/total, and must be there before play begins.
  EXPECT_EQ(ui.enemyCounterText()->text, "0/" + std::to_string(enemies.totalEnemy)) << "written at start";
  s.TapAt({540, 960});
  ASSERT_EQ(s.state(), kInGame);
  EXPECT_TRUE(Shown(ui.levelInfoUI()));
  EXPECT_FALSE(Shown(ui.startUI()));
  EXPECT_FALSE(Shown(&ui.storeButton()->object()));
  EXPECT_FALSE(Shown(&ui.hapticButton()->object()));
  EXPECT_FALSE(Shown(ui.hapticOpenImage()));
  // After a death the counter is rewritten from the manager's counts.
  enemies.killedEnemy = 3;
  enemies.totalEnemy = 7;
  ui.SetLevelInfo();
  EXPECT_EQ(ui.enemyCounterText()->text, "3/7");
}

TEST(StartScreen, NoneOrStoreHidesEveryScreenButLeavesTheHapticsButton) {
  for (GameStates state : {GameStates::None, GameStates::Store}) {
    ScreensRun s({.scene = "3"});
    s.run.Frames(2);
    UIManager& ui = s.ui();
    // Raises the state directly, without the store button, so only the reaction of the screens is
    // tested.
    EventManager::StartEvent(state);
    for (engine::SceneObject* screen :
         {ui.startUI(), ui.levelInfoUI(), ui.winUI(), ui.loseUI(), ui.storeUI()})
      EXPECT_FALSE(Shown(screen)) << screen->name() << " after " << GameStateName(state);
    EXPECT_FALSE(Shown(&ui.storeButton()->object()));
    // The button sits on the start screen, so it goes out of sight with it, but its own flag is
    // left for the start of play to clear.
    EXPECT_TRUE(ui.hapticButton()->object().IsActive())
        << "hiding all screens switched the haptics button off";
  }
}

// The first tap asks for the store, the second lands on the middle of the screen, where it would
// normally start play. The state has to stay at Store through both.
TEST(StartScreen, TheStoreButtonClosesTheCurtainsAndPressesWhileTheStoreLoadsStartNothing) {
  ScreensRun s({.scene = "3"});
  s.run.Frames(2);
  UIManager& ui = s.ui();
  s.Tap(*ui.storeButton());
  EXPECT_EQ(s.state(), kStore) << "written at once, before the store has loaded";
  // No RigidImpact in the list: the press on the button fired no shot.
  EXPECT_EQ(s.Haptics(), Strings{"SoftImpact"});
  EXPECT_FALSE(Shown(ui.startUI()));
  s.TapAt({540, 960});
  // With the two taps this is a little over a second after the press, when the curtains are closed
  // but the store, due at 1.5 s, has not loaded.
  s.Seconds(1.f);
  EXPECT_EQ(s.state(), kStore) << "a press during the wait started the level";
  EXPECT_FLOAT_EQ(ui.topCurtain()->anchoredY(), 0.f) << "the curtains close over a second";
  EXPECT_FLOAT_EQ(ui.bottomCurtain()->anchoredY(), 0.f);
  EXPECT_EQ(s.run.activeIndex(), 3) << "the store loads 1.5 s after the press";
  // About half a second, some 26 frames, is left to wait; 60 is a generous limit.
  EXPECT_GE(s.run.FramesUntilScene(2, 60), 0);
  // -1000 stands for a key that was never written.
  EXPECT_EQ(s.Setting("LevelToLoad"), -1000) << "the store button leaves the stored level alone";
}

// A fresh run has haptics on, so the first press turns them off. The recorded list covers the
// whole run, so finding only "Success" after the second press also shows that the first one added
// nothing late.
TEST(HapticsSwitch, FirstPressTurnsHapticsOffSilentlyAndTurningOnPlaysSuccess) {
  ScreensRun s({.scene = "3"});
  s.run.Frames(2);
  UIManager& ui = s.ui();
  s.Tap(*ui.hapticButton());
  EXPECT_EQ(s.Setting("HapticOn"), 0);
  EXPECT_EQ(s.Haptics(), Strings{}) << "turning haptics off plays nothing";
  EXPECT_FALSE(Shown(ui.hapticOpenImage()));
  EXPECT_TRUE(Shown(ui.hapticCloseImage()));

  s.Tap(*ui.hapticButton());
  EXPECT_EQ(s.Setting("HapticOn"), 1);
  EXPECT_EQ(s.Haptics(), Strings{"Success"}) << "felt, because the switch is on when it plays";
  EXPECT_TRUE(Shown(ui.hapticOpenImage()));
  EXPECT_FALSE(Shown(ui.hapticCloseImage()));
  // Two presses on the switch have not started play.
  EXPECT_EQ(s.state(), kBegin);
}

TEST(HitIndicator, BothImagesTakeTheAlphaAndTheRightImagesColour) {
  ScreensRun s({.scene = "3"});
  s.run.Frames(2);
  UIManager& ui = s.ui();
  // The player reaches the display through its scene.
  HitIndicatorDisplay* display = s.engine().activeScene()->FindComponent<HitIndicatorDisplay>();
  // The cast gives the address of the display part inside the UIManager, which need not be the
  // address of the whole object.
  ASSERT_EQ(display, static_cast<HitIndicatorDisplay*>(&ui));
  // The two images get different colours, so the left one turning red proves that it takes its
  // colour from the right one. Only alpha comes from the argument, and ending on 0 checks that it
  // can also fall.
  ui.hitRight()->SetColor({1.f, 0.2f, 0.1f, 0.f});
  ui.hitLeft()->SetColor({0.f, 1.f, 0.f, 0.f});
  for (float alpha : {0.35f, 1.f, 0.f}) {
    display->UpdateHitImageAlpha(alpha);
    EXPECT_EQ(ui.hitRight()->GetColor(), (engine::Color{1.f, 0.2f, 0.1f, alpha}));
    EXPECT_EQ(ui.hitLeft()->GetColor(), (engine::Color{1.f, 0.2f, 0.1f, alpha}));
  }
  // In play, on the real sprites: the images start clear.
  ScreensRun fresh({.scene = "3"});
  fresh.run.Frames(2);
  EXPECT_EQ(fresh.ui().hitLeft()->GetColor().a, 0.f);
}

}  // namespace
}  // namespace gf::game::testing
