// One session of the whole game, headless, from the logo: launch into the first level, a win and
// the unlock panel into the second level, a loss and a restart, a second win that unlocks a gun
// into the store, its presentation, and the continue button back into play. Every press goes
// through the UI's own input. Wins empty the level's enemy list and refresh it, as the last
// enemy's death does; the loss goes through LevelManager::LevelFailed, as the player's death does.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/services/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/level_manager.h"
#include "game/player/player_gun.h"
#include "game/ui/ui_manager.h"
#include "tests/screens/screens_run.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

void Win() {
  EnemyManager::instance->enemyList.clear();
  EnemyManager::instance->RefreshEnemyList();
}

TEST(Session, LogoToTheStoreAndBackIntoPlayKeepsProgressAndReportsEveryLevel) {
  // Half-way to the first locked gun: two won levels unlock it.
  ScreensRun s({.scene = "0", .storedSettings = {{"HammerShotunlockPercentage", 50}}});
  ASSERT_GE(s.run.FramesUntilScene(3, 400), 0) << "logo and loading never reached the first level";
  s.run.Frames(2);
  EXPECT_EQ(s.ui().levelNumberText()->text, "LEVEL 1");
  s.Tap(*s.Find("/Canvas/Screens/StartScreen/LevelBadge/LevelNumber"));
  ASSERT_EQ(s.state(), 2);

  Win();
  s.Seconds(3.6f);
  s.Tap(*s.ui().nextLevelButton());
  ASSERT_GE(s.run.FramesUntilScene(4, 200), 0) << "the panel did not lead to the second level";
  EXPECT_EQ(s.Setting("HammerShotunlockPercentage"), 75);
  s.run.Frames(2);
  EXPECT_EQ(s.ui().levelNumberText()->text, "LEVEL 2");

  s.TapAt({540, 960});
  ASSERT_EQ(s.state(), 2);
  LevelManager::instance->LevelFailed();
  s.Seconds(2.2f);
  const engine::Scene* lost = s.engine().activeScene();
  s.Tap(*s.ui().restartButton());
  s.run.Frames(2);
  ASSERT_NE(s.engine().activeScene(), lost) << "restart did not reload the level";
  EXPECT_EQ(s.run.activeIndex(), 4);

  s.TapAt({540, 960});
  Win();
  s.Seconds(3.6f);
  s.Tap(*s.ui().nextLevelButton());
  ASSERT_GE(s.run.FramesUntilScene(2, 300), 0) << "the unlocked gun did not open the store";
  s.Seconds(4.6f);  // the presentation and the continue button's pop
  EXPECT_EQ(s.Setting("GunToEquip"), 1);
  s.Tap(*s.ui().continueButton());
  ASSERT_GE(s.run.FramesUntilScene(5, 10), 0)
      << "continue did not load the level for the counter (the third)";
  s.run.Frames(2);
  EXPECT_EQ(s.ui().levelNumberText()->text, "LEVEL 3");
  s.TapAt({540, 960});
  EXPECT_EQ(s.state(), 2);
  EXPECT_EQ(s.engine().activeScene()->FindComponent<PlayerGun>()->gunType, GunTypes::HammerShot)
      << "the next level plays the gun the store equipped";

  const auto dump = s.run.Dump();
  const auto& settings = dump["settings"];
  EXPECT_EQ(settings["LevelToLoad"], 2);
  EXPECT_EQ(settings["HammerShotunlockPercentage"], 100);
  EXPECT_EQ(settings["HammerShotisUnlocked"], 1);
  EXPECT_EQ(settings["GunToEquip"], 1);
  EXPECT_EQ(settings["gunToPreview"], -1);
  EXPECT_FALSE(settings.contains("Mp7unlockPercentage")) << "only the first locked gun advances";
  const Strings expected{"start Level_001", "complete Level_001", "start Level_002", "fail Level_002",
                         "start Level_002", "complete Level_002", "start Level_003"};
  EXPECT_EQ(GameRun::Progressions(dump), expected);

  // The same lines, in the analytics file beside the settings.
  const auto* store = s.engine().services().Get<engine::SettingsStore>();
  std::ifstream file(store->Path().parent_path() / "analytics.jsonl");
  Strings lines;
  for (std::string line; std::getline(file, line);) {
    const auto j = nlohmann::json::parse(line);
    lines.push_back(j["status"].get<std::string>() + " " + j["name"].get<std::string>());
  }
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace gf::game::testing
