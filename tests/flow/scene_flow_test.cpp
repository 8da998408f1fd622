// Scene flow through the real frame loop: launch to the level for the stored counter, restarts,
// the next level and the way into the store.
#include <gtest/gtest.h>

#include "game/flow/level_progression.h"
#include "game/flow/scene_system.h"
#include "game/flow/sdk_manager.h"
#include "tests/flow/flow_world.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;
constexpr int kFramesPerHold = 90;  // 1.5 s at 60 frames a second

// Two holds run back to back: about 90 frames of logo, then at least 90 of loading screen. The
// second count starts once the loading scene is active, so it covers that scene alone.
TEST(SceneFlow, LaunchShowsLogoThenLoadingThenTheFirstLevel) {
  FlowWorld world;
  world.SetBuild(2);
  world.Launch(0);
  const int toLoading = world.FramesUntilScene(kLoadingSceneIndex);
  EXPECT_NEAR(toLoading, kFramesPerHold, 2);
  const int toLevel = world.FramesUntilScene(3);
  EXPECT_GE(toLevel, kFramesPerHold) << "1.5 s of loading screen, then the load";
  // The few extra frames leave room for the level scene being built after the hold ends.
  EXPECT_LE(toLevel, kFramesPerHold + 4);
  EXPECT_EQ(world.Progressions(), (Strings{"start Level_001"}));
}

TEST(SceneFlow, TheStoredCounterPicksTheLevelSceneInACycle) {
  struct Case {
    int32_t levelToLoad;
    int expectedScene;
  };
  // Level scenes begin at index 3, so with N = 8 there are five, and the scene is 3 + counter mod
  // 5. Counter 4 gives 7, 5 wraps round to 3, and 12 leaves 2 and gives 5.
  for (const Case c : {Case{4, 7}, Case{5, 3}, Case{12, 5}}) {
    FlowWorld world;
    world.SetBuild(5);  // N = 8
    world.settings->SetInt(kLevelToLoadKey, c.levelToLoad);
    world.Launch(kLoadingSceneIndex);
    EXPECT_GE(world.FramesUntilScene(c.expectedScene, 200), 0) << "LevelToLoad " << c.levelToLoad;
    // The event name follows the raw counter plus one, not the wrapped scene: counter 12 opens
    // scene 5 but reports Level_013.
    EXPECT_EQ(world.Progressions(), (Strings{"start " + ProgressionLevelName(c.levelToLoad)}));
  }
}

TEST(SceneFlow, LoadingProgressIsCopiedWhileTheLevelBuilds) {
  FlowWorld world;
  world.SetBuild(1);
  world.Launch(kLoadingSceneIndex);
  // The reference tests false once the loading scene and its system are gone, which ends the loop
  // below early.
  engine::Ref<SceneSystem> loading = SceneSystem::instance.get();
  std::vector<float> seen;
  for (int i = 0; i < kFramesPerHold + 10 && loading; ++i) {
    world.Frames(1);
    // Tested again because the frame just run may have replaced the scene. Only changes are kept,
    // so the long hold at 0 adds a single entry.
    if (loading && (seen.empty() || seen.back() != loading->loadingProgress))
      seen.push_back(loading->loadingProgress);
  }
  EXPECT_EQ(seen, (std::vector<float>{0.f, 0.5f})) << "the level scene is built in two slices";
  EXPECT_EQ(world.activeIndex(), 3);
}

TEST(SceneFlow, NextLevelReportsTheCompletionBeforeRaisingTheCounter) {
  FlowWorld world;
  world.SetBuild(2);
  world.settings->SetInt(kLevelToLoadKey, 6);
  world.Launch(4);  // a level scene
  // The completion must carry the old counter, 6, which reads Level_007. Raising the counter first
  // would report Level_008.
  SceneSystem::instance->SetNextLevel();
  EXPECT_EQ(world.Progressions(), (Strings{"start Level_007", "complete Level_007"}));
  EXPECT_EQ(world.settings->GetInt(kLevelToLoadKey, -1), 7);
  world.Frames(3);
  EXPECT_EQ(world.activeIndex(), 4) << "SetNextLevel loads nothing";
  SceneSystem::instance->LoadNextLevel();
  world.Frames(1);
  // 3 + 7 mod 2 = 4, the scene already active, so the index alone cannot show that a load took
  // place. The new start event checked below does.
  EXPECT_EQ(world.activeIndex(), 4) << "7 mod 2 level scenes -> scene 4 again";
  EXPECT_EQ(world.settings->GetInt(kLevelToLoadKey, -1), 7) << "LoadNextLevel leaves the counter";
  EXPECT_EQ(world.Progressions().back(), "start Level_008");
}

TEST(SceneFlow, FiveRestartsSendFiveFailsAndSixStartsWithOneName) {
  FlowWorld world;
  world.SetBuild(3);
  world.settings->SetInt(kLevelToLoadKey, 1);
  // Scene 4 is also the one counter 1 picks (3 + 1 mod 3), so the launch agrees with the stored
  // counter.
  world.Launch(4);
  for (int i = 0; i < 5; ++i) {
    // The instance is fetched anew on each pass, since the reload replaces the scene that held the
    // last one.
    SceneSystem::instance->RestartGame();
    world.Frames(2);
    EXPECT_EQ(world.activeIndex(), 4) << "a restart reloads its own scene";
  }
  Strings expected = {"start Level_002"};
  // Each restart adds a fail and then a start, both under the unchanged counter: 1 + 5 * 2 = 11
  // events in all.
  for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {"fail Level_002", "start Level_002"});
  EXPECT_EQ(world.Progressions(), expected);
  EXPECT_EQ(world.settings->GetInt(kLevelToLoadKey, -1), 1);
}

TEST(SceneFlow, StoreLoadClosesTheScreensThenLoadsTheStoreAfterTheHold) {
  FlowWorld world;
  world.SetBuild(1);
  auto screens = std::make_shared<RecordingStoreScreens>();
  world.engine.services().Provide<StoreTransitionScreens>(screens);
  world.Launch(3);
  // The game screens run it on their own component; any component of the scene will do here.
  SceneSystem* system = SceneSystem::instance.get();
  system->StartRoutine(system->LoadStoreSceneAsync());
  // No frame has run yet, so both calls must come from the routine's first stretch, before its
  // first wait.
  EXPECT_EQ(screens->calls, (Strings{"DisableUnlockItemParent", "CloseCurtains"}));
  // 88 frames stop just short of the 90-frame hold, so the level must still be active while the
  // last screen call is already recorded.
  world.Frames(kFramesPerHold - 2);
  EXPECT_EQ(world.activeIndex(), 3);
  EXPECT_EQ(screens->calls.back(), "UnlockItemParentClosed");
  EXPECT_GE(world.FramesUntilScene(kStoreSceneIndex, 10), 0);
}

TEST(SceneFlow, ABuildWithoutLevelScenesStaysOnTheLoadingScreenAndSaysWhy) {
  FlowWorld world;
  world.SetBuild(0);
  world.Launch(kLoadingSceneIndex);
  // Runs past the end of the hold, the point at which a level would otherwise be loaded.
  world.Frames(kFramesPerHold + 5);
  EXPECT_EQ(world.activeIndex(), kLoadingSceneIndex);
  // An assert, because back() on an empty log would be undefined.
  ASSERT_FALSE(world.engine.log().lines().empty());
  EXPECT_NE(world.engine.log().lines().back().find("scene: the build holds no level scene"),
            std::string::npos);
}

}  // namespace
}  // namespace gf::game::testing
