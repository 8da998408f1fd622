// The game's sounds: every one renders and plays out, each gun fires its own report, the level's
// win and lose play their stingers, and the stored "SoundOn" switch silences them all.
#include "game/flow/game_sounds.h"

#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "game/flow/event_manager.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

Strings SoundsIn(const nlohmann::json& dump, const std::string& ending = "") {
  Strings out;
  for (const auto& r : dump["sounds"]["recent"]) {
    const std::string name = r["sound"].get<std::string>();
    if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
      out.push_back(name);
  }
  return out;
}

TEST(GameSounds, EverySoundRendersAndPlaysOutWithinTwoSeconds) {
  engine::Audio audio;
  engine::Engine engine;
  engine.services().Provide<engine::Audio>(std::shared_ptr<engine::Audio>(&audio, [](auto*) {}));
  AddGameSounds(engine);
  for (int i = 0; i < static_cast<int>(GameSound::Count); ++i) {
    const char* name = GameSoundName(static_cast<GameSound>(i));
    ASSERT_TRUE(audio.HasSound(name)) << name;
    audio.mixer().ResetMeters();
    EXPECT_EQ(audio.Play(name), engine::PlayOutcome::Started) << name;
    float seconds = 0.f;
    while (audio.mixer().activeVoices() > 0 && seconds < 3.f) {
      audio.Feed(0.01f);
      seconds += 0.01f;
    }
    EXPECT_GT(seconds, 0.04f) << name;
    EXPECT_LT(seconds, 2.f) << name;
    EXPECT_GT(audio.mixer().peak(), 0.3f) << name << " is too quiet";
  }
}

// One release in level 1 with each gun equipped: a volley or a single shot is one report, the
// burst one per bullet.
TEST(GameSounds, EachGunFiresItsOwnReport) {
  struct Case {
    int gunToEquip;
    Strings sounds;
  };
  const std::string mp7 = "Mp7Shot";
  for (const Case& c : {Case{0, {"ShotGunShot"}}, Case{1, {"HammerShotShot"}},
                        Case{2, {mp7, mp7, mp7, mp7, mp7, mp7}}, Case{3, {"DeagleShot"}}}) {
    GameRun run({.scene = "3",
                 .storedSettings = {{"GunToEquip", c.gunToEquip}},
                 .script = {"20 down 540 600", "22 move 560 600", "30 up"}});
    ASSERT_TRUE(run.ok()) << run.error();
    run.Frames(90);
    // (Bullets flying on through a gate add its chimes.)
    EXPECT_EQ(SoundsIn(run.Dump(), "Shot"), c.sounds) << "gun " << c.gunToEquip;
  }
}

TEST(GameSounds, WinAndLosePlayTheirStingersUnlessSoundIsOff) {
  struct Case {
    int stored;  // -1: nothing stored
    bool plays;
  };
  for (const Case& c : {Case{-1, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
    GameRunDef def{.scene = "3"};
    if (c.stored >= 0) def.storedSettings[kSoundOnKey] = c.stored;
    GameRun run(def);
    ASSERT_TRUE(run.ok()) << run.error();
    run.Frames(2);
    EventManager::WinEvent(GameStates::Win);
    EventManager::LoseEvent(GameStates::Lose);
    const Strings expected = c.plays ? Strings{"WinStinger", "LoseStinger"} : Strings{};
    EXPECT_EQ(SoundsIn(run.Dump()), expected) << "SoundOn " << c.stored;
  }
}

}  // namespace
}  // namespace gf::game::testing

namespace gf::game::testing {
namespace {

// The sound switch beside the haptics one: a press turns sound off (and does not start play),
// the next turns it back on with a chime; the face follows.
TEST(SoundSwitch, PressesTurnSoundOffAndOnWithoutStartingPlay) {
  GameRun run({.scene = "3", .script = {"20 down 285 1735", "21 up", "40 down 285 1735", "41 up"}});
  ASSERT_TRUE(run.ok()) << run.error();
  const std::string button = "/Canvas/Screens/StartScreen/SoundButton";
  auto faces = [&](const nlohmann::json& dump) {
    return std::pair{GameRun::ObjectIn(dump, button + "/SoundOn")["active"].get<bool>(),
                     GameRun::ObjectIn(dump, button + "/SoundOff")["active"].get<bool>()};
  };
  run.Frames(10);
  EXPECT_EQ(faces(run.Dump()), std::pair(true, false));
  run.Frames(20);
  nlohmann::json dump = run.Dump();
  EXPECT_EQ(run.Setting(kSoundOnKey, -1), 0);
  EXPECT_EQ(faces(dump), std::pair(false, true));
  EXPECT_EQ(GameRun::FieldIn(dump, "/Managers", "GameManager", "currentGameState"), 1)
      << "still the start screen";
  run.Frames(20);
  dump = run.Dump();
  EXPECT_EQ(run.Setting(kSoundOnKey, -1), 1);
  EXPECT_EQ(faces(dump), std::pair(true, false));
  EXPECT_EQ(SoundsIn(dump), Strings{"GateChime"}) << "turning sound on says so; turning it off is silent";
}

}  // namespace
}  // namespace gf::game::testing
