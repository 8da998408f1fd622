// What the null sound output records while the bot plays level 1 (a glass tower behind a still
// 3x gate): a volley through the gate into the glass, then the kills and the win.
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game/bot/player_bot.h"
#include "game/flow/game_sounds.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

// The recorded sounds from `since` on, as "frame name" pairs.
std::vector<std::pair<int64_t, std::string>> Plays(engine::Engine& engine, int64_t since = 0) {
  std::vector<std::pair<int64_t, std::string>> out;
  for (const engine::SoundRecord& r : engine.services().Get<engine::Audio>()->records())
    if (r.frame >= since) out.emplace_back(r.frame, r.sound);
  return out;
}

// Rendering a sound takes milliseconds (the win stinger alone some 3 ms): a level renders them all
// before its first frame, not in the frame of the first shot, death or win.
TEST(LevelSounds, EverySoundIsRenderedBeforeTheLevelsFirstFrame) {
  GameRun run({.scene = "3", .seed = 7});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(1);
  const engine::Audio& audio = *run.engine().services().Get<engine::Audio>();
  for (int s = 0; s < static_cast<int>(GameSound::Count); ++s) {
    const char* name = GameSoundName(static_cast<GameSound>(s));
    EXPECT_TRUE(audio.IsRendered(name)) << name;
  }
  EXPECT_EQ(audio.playCount(), 0) << "nothing has played yet";
}

TEST(LevelSounds, AVolleyThroughTheGateIntoGlassThenKillsAndTheWin) {
  GameRun run({.scene = "3", .seed = 7});
  ASSERT_TRUE(run.ok()) << run.error();
  auto* bot = run.engine().AddSystem(std::make_unique<bot::PlayerBot>(bot::PlayerBotDef{}));
  // The first volley: one report, the gate's chimes as pellets pass it, glass breaking behind.
  while (bot->shotsThisLevel() == 0 && run.frame() < 1200) run.Frames(1);
  ASSERT_EQ(bot->shotsThisLevel(), 1);
  const int64_t shot = run.frame() - 1;
  run.Frames(40);
  int reports = 0, chimes = 0, glass = 0;
  int64_t firstChime = -1, firstGlass = -1;
  for (const auto& [frame, name] : Plays(run.engine(), shot)) {
    if (name == "ShotGunShot" && glass == 0) ++reports;  // reports until the glass breaks
    if (name == "GateChime" && chimes++ == 0) firstChime = frame;
    if (name == "GlassBreak" && glass++ == 0) firstGlass = frame;
  }
  EXPECT_EQ(reports, 1) << "one volley did it";
  EXPECT_GT(chimes, 1) << "the volley's pellets pass the gate";
  ASSERT_GT(glass, 0) << "and break the glass behind it";
  EXPECT_LE(firstChime, firstGlass) << "the gate comes before the tower";

#ifdef NDEBUG
  // The rest of the level (Release only: some 1,300 frames of destruction).
  while (bot->results().empty() && run.frame() < 100 * 60) run.Frames(1);
  ASSERT_FALSE(bot->results().empty());
  EXPECT_TRUE(bot->results().front().won);
  const auto end = Plays(run.engine(), run.frame() - 240);
  std::vector<std::string> last;
  for (const auto& [frame, name] : end)
    if (name == "EnemyDeath" || name == "WinStinger" || name == "LoseStinger") last.push_back(name);
  ASSERT_GE(last.size(), 2u);
  EXPECT_EQ(last[last.size() - 2], "EnemyDeath") << "the last kill...";
  EXPECT_EQ(last.back(), "WinStinger") << "...then the win";
  int hits = 0;
  for (const auto& [frame, name] : Plays(run.engine())) hits += name == "EnemyHit";
  EXPECT_GT(hits, 0) << "guards take hits before they fall";
#endif
}

}  // namespace
}  // namespace gf::game::testing
