// The ten levels as the bot and a player who stands still play them: the bot wins each within
// 20 to 90 s of game time, and from the second level on standing still loses. Each level takes
// thousands of frames of a real destruction, so these run on the Release build (the suite's
// Debug run with sanitizers skips them; CI runs the suite on Release too).
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "game/bot/player_bot.h"
#include "game/flow/game_manager.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

constexpr int kFirstLevel = 3;  // build index of level 1
constexpr int kLevels = 10;

bool OptimisedBuild() {
#ifdef NDEBUG
  return true;
#else
  return false;
#endif
}

TEST(LevelPlay, TheBotWinsEveryLevelWithinTwentyToNinetySeconds) {
  if (!OptimisedBuild()) GTEST_SKIP() << "ten whole levels: run on the Release build";
  for (int level = 0; level < kLevels; ++level) {
    GameRun run({.scene = std::to_string(kFirstLevel + level), .seed = 7});
    ASSERT_TRUE(run.ok()) << run.error();
    auto* bot = run.engine().AddSystem(std::make_unique<bot::PlayerBot>(bot::PlayerBotDef{}));
    for (int frame = 0; frame < 100 * 60 && bot->results().empty(); ++frame) run.Frames(1);
    ASSERT_FALSE(bot->results().empty()) << "level " << level + 1 << " not over after 100 s";
    const bot::LevelResult& r = bot->results().front();
    SCOPED_TRACE(bot::ReportLine(r));
    EXPECT_TRUE(r.won);
    EXPECT_GE(r.seconds, 20.0);
    EXPECT_LE(r.seconds, 90.0);
    EXPECT_EQ(r.scene, "level_" + std::to_string(level + 1));
  }
}

// The first press starts the level; then nothing. From level 2 on a guard sees the player where it
// starts and wears it down.
TEST(LevelPlay, StandingStillLosesEveryLevelFromTheSecondOn) {
  if (!OptimisedBuild()) GTEST_SKIP() << "ten levels of two minutes each: run on the Release build";
  for (int level = 1; level < kLevels; ++level) {
    GameRun run(
        {.scene = std::to_string(kFirstLevel + level), .script = {"30 down 540 760", "31 up"}, .seed = 7});
    ASSERT_TRUE(run.ok()) << run.error();
    GameStates state = GameStates::None;
    for (int frame = 0; frame < 120 * 60 && state != GameStates::Lose; ++frame) {
      run.Frames(1);
      if (GameManager* game = GameManager::instance.get()) state = game->currentGameState;
    }
    EXPECT_EQ(state, GameStates::Lose) << "level " << level + 1 << " after " << run.time() << " s";
  }
}

}  // namespace
}  // namespace gf::game::testing
