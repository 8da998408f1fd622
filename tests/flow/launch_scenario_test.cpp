// Launch through the real scene files: logo for 1.5 s, loading for 1.5 s plus the load, then the
// level scene the stored counter selects, with the loading bar following the load.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/flow/scene_system.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

// A build with eight scenes, five of them levels at indices 3 to 7, so that counters can run past
// the last level and wrap.
const std::string kEightSceneBuild = std::string(GF_TEST_DIR) + "/scenes/flow";

// `what` also becomes the test's name suffix, so it must be unique and hold only letters and
// digits.
struct LaunchCase {
  const char* what;
  std::string assetRoot;
  int storedCounter;  // -1: none stored
  int expectedScene;
  const char* expectedSceneName;
  const char* expectedEvent;
};

class Launch : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(Launch, LogoThenLoadingThenTheLevelForTheCounter) {
  const LaunchCase& c = GetParam();
  GameRunDef def{.assetRoot = c.assetRoot};
  // The key stays absent for -1, which is what a first launch looks like.
  if (c.storedCounter >= 0) def.storedSettings["LevelToLoad"] = c.storedCounter;
  GameRun run(def);
  ASSERT_TRUE(run.ok()) << run.error();
  ASSERT_EQ(run.activeIndex(), 0);

  // 200 frames are about 3.3 s of game time, well beyond the 1.5 s (90 frames) expected, so a late
  // scene change fails the timing check below and only a missing one fails here.
  ASSERT_GE(run.FramesUntilScene(1, 200), 0) << "the loading scene never came";
  const float loadingAt = run.time();
  // The tolerance is two and a half frames, because a scene change can only be seen at a frame
  // boundary.
  EXPECT_NEAR(loadingAt, 1.5f, 2.5f / 60.f) << "the logo scene should last 1.5 s";

  ASSERT_GE(run.FramesUntilScene(c.expectedScene, 300), 0) << "never reached scene " << c.expectedScene;
  // Measured from the frame where the loading scene was first seen, so the logo's time is not
  // counted. The upper bound leaves 15 frames for the load.
  const float levelAt = run.time() - loadingAt;
  EXPECT_GE(levelAt, 1.5f) << "the loading scene waits 1.5 s before it loads";
  EXPECT_LT(levelAt, 1.5f + 0.25f) << "the load itself takes a few frames";

  run.Frames(1);
  const auto dump = run.Dump();
  EXPECT_EQ(dump["scene"]["name"], c.expectedSceneName);
  EXPECT_EQ(GameRun::Progressions(dump), (std::vector<std::string>{c.expectedEvent}));
  // The default of -1 stands for "not stored", so the fresh case also proves that launching does
  // not write a first value.
  EXPECT_EQ(run.Setting("LevelToLoad", -1), c.storedCounter < 0 ? -1 : c.storedCounter)
      << "launching reads the counter and never writes it";
}

// The expected scene is 3 + counter % (scenes - 3), while the event name uses counter + 1 without
// wrapping. With eight scenes, counter 12 gives 3 + 12 % 5 = 5 and "Level_013"; counter 5 returns
// to scene 3 but still reports "Level_006".
INSTANTIATE_TEST_SUITE_P(
    Counters, Launch,
    ::testing::Values(LaunchCase{"fresh", GF_ASSET_DIR, -1, 3, "level_1", "start Level_001"},
                      LaunchCase{"second", GF_ASSET_DIR, 1, 4, "level_2", "start Level_002"},
                      LaunchCase{"fifthOfFive", kEightSceneBuild, 4, 7, "level_slot_5", "start Level_005"},
                      LaunchCase{"wrapped", kEightSceneBuild, 5, 3, "level_slot_1", "start Level_006"},
                      LaunchCase{"thirteenth", kEightSceneBuild, 12, 5, "level_slot_3", "start Level_013"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LoadingScene, TheBarAndLabelMirrorTheSceneSystemsProgress) {
  GameRun run({.scene = "1"});
  ASSERT_TRUE(run.ok()) << run.error();
  engine::Scene* loading = run.engine().activeScene();
  // Both pointers belong to the loading scene and are good only while it is loaded. The checks use
  // six frames, 0.1 s of its 1.5 s wait, so it is still there for the last of them.
  auto* fill = loading->FindPath("/Canvas/ProgressBar/Fill")->Find<engine::Image>();
  auto* label = loading->FindPath("/Canvas/ProgressBar/Label")->Find<engine::Text>();
  run.Frames(1);
  EXPECT_EQ(fill->imageType, engine::ImageType::Filled);
  EXPECT_EQ(label->text, "LOADING 0%");

  struct Case {
    float progress;
    float shown;
    const char* text;
  };
  // Out-of-range values are clamped; a broken (NaN) value shows as empty.
  const Case cases[] = {{0.42f, 0.42f, "LOADING 42%"},
                        {1.f, 1.f, "LOADING 100%"},
                        {1.7f, 1.f, "LOADING 100%"},
                        {-0.5f, 0.f, "LOADING 0%"},
                        {std::nanf(""), 0.f, "LOADING 0%"}};
  for (const Case& c : cases) {
    // One frame has to run after the value is set, since the bar and label pick it up during the
    // frame.
    SceneSystem::instance->loadingProgress = c.progress;
    run.Frames(1);
    EXPECT_FLOAT_EQ(fill->fillAmount, c.shown) << c.progress;
    EXPECT_EQ(label->text, c.text) << c.progress;
  }
  // Clears the NaN left by the last case before the real load is allowed to run.
  SceneSystem::instance->loadingProgress = 0.f;
  EXPECT_GE(run.FramesUntilScene(3, 300), 0) << "the loading scene should still load the level";
}

}  // namespace
}  // namespace gf::game::testing
