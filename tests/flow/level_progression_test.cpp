// The level counter: which level scene it selects and the name analytics gets.
#include "game/flow/level_progression.h"

#include <gtest/gtest.h>

#include <limits>

namespace gf::game {
namespace {

TEST(LevelProgression, SceneIndexWrapsOverTheLevelScenes) {
  struct Case {
    int32_t levelToLoad;
    int sceneCount;
    int expected;
  };
  const Case cases[] = {
      {0, 8, 3},
      {4, 8, 7},
      {5, 8, 3},
      {12, 8, 5},  // five level scenes
      {0, 4, 3},
      {9, 4, 3},  // a single level scene
      {std::numeric_limits<int32_t>::max(), 8, 3 + std::numeric_limits<int32_t>::max() % 5},
      {-1, 8, 7},  // a damaged store still selects a level scene, never the logo or loading scene
  };
  for (const Case& c : cases) {
    const auto index = LevelSceneIndex(c.levelToLoad, c.sceneCount);
    ASSERT_TRUE(index.has_value()) << c.levelToLoad << " of " << c.sceneCount;
    EXPECT_EQ(*index, c.expected) << "LevelToLoad " << c.levelToLoad << " with " << c.sceneCount << " scenes";
  }
}

TEST(LevelProgression, ABuildWithoutLevelScenesSelectsNone) {
  EXPECT_FALSE(LevelSceneIndex(0, 3).has_value());
  EXPECT_FALSE(LevelSceneIndex(5, 0).has_value());
}

TEST(LevelProgression, NameHasAtLeastThreeDigitsOfTheLevelNumber) {
  EXPECT_EQ(ProgressionLevelName(0), "Level_001");
  EXPECT_EQ(ProgressionLevelName(6), "Level_007");
  EXPECT_EQ(ProgressionLevelName(41), "Level_042");
  EXPECT_EQ(ProgressionLevelName(998), "Level_999");
  EXPECT_EQ(ProgressionLevelName(1233), "Level_1234");
  EXPECT_EQ(ProgressionLevelName(std::numeric_limits<int32_t>::max()), "Level_2147483648");
}

}  // namespace
}  // namespace gf::game
