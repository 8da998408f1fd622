// The first level's hint: shown to a new player, drawing the drag both ways, gone at the first
// press; never shown once a level has been won.
#include "game/ui/first_time_hint.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/constant_container.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

FirstTimeHint* HintIn(GameRun& run) {
  engine::SceneObject* object = run.engine().activeScene()->FindPath("/FirstTimeHint");
  return object ? object->Find<FirstTimeHint>() : nullptr;
}

TEST(FirstTimeHint, DrawsTheDragBothWaysUntilTheFirstPress) {
  GameRun run({.scene = "3", .script = {"200 down 540 500", "201 up"}});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(2);
  FirstTimeHint* hint = HintIn(run);
  ASSERT_NE(hint, nullptr);
  EXPECT_TRUE(hint->object().IsActiveInTree());
  EXPECT_EQ(hint->label->GetText(), ConstantContainer::Texts::FIRST_TIME_HINT);

  // Over one cycle the finger goes the drag distance to each side of the press point.
  float lowest = 0.f, highest = 0.f;
  for (int frame = 0; frame < 180; ++frame) {
    run.Frames(1);
    lowest = std::min(lowest, hint->hand->anchoredX());
    highest = std::max(highest, hint->hand->anchoredX());
  }
  EXPECT_NEAR(highest, hint->dragDistance, 1.f);
  EXPECT_NEAR(lowest, -hint->dragDistance, 1.f);

  run.Frames(20);  // the press at frame 200 starts play
  EXPECT_FALSE(hint->object().IsActiveInTree()) << "the first press ends the hint";
}

TEST(FirstTimeHint, APlayerWhoHasWonALevelDoesNotSeeIt) {
  GameRun run({.scene = "3", .storedSettings = {{"LevelToLoad", 10}}});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(2);
  FirstTimeHint* hint = HintIn(run);
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->object().IsActiveInTree());
}

}  // namespace
}  // namespace gf::game::testing
