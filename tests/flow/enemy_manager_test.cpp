// The living-enemy list, the refresh key and the win when the list empties.
#include "game/flow/enemy_manager.h"

#include <gtest/gtest.h>

#include "game/enemies/enemy.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "tests/flow/flow_world.h"

namespace gf::game::testing {
namespace {

// Adds one for a Win and nothing for any other state, since the comparison counts as 1 or 0.
struct WinCounter {
  int wins = 0;
  void Count(GameStates s) { wins += s == GameStates::Win; }
};

// The world starts without a scene. Each test calls Launch() first with its own recipe, and the
// accessors below rely on the EnemyManager instance that this brings.
class EnemyList : public ::testing::Test {
 protected:
  void Launch(SceneRecipe recipe) {
    // Index 3 is the first level, after the logo, loading and store scenes; the recipe given here
    // replaces the default level with one enemy.
    world.SetBuild(1, {{3, std::move(recipe)}});
    world.Launch(3);
    EventManager::OnWin.Subscribe(GameStateHandler::Of(&counter, &WinCounter::Count));
  }
  // This must happen before `world` is destroyed, because the FlowWorld destructor expects every
  // event list to be empty.
  void TearDown() override {
    EventManager::OnWin.Unsubscribe(GameStateHandler::Of(&counter, &WinCounter::Count));
  }
  EnemyManager& enemies() { return *EnemyManager::instance; }
  // The index refers to the list as it is now, and the list shrinks with each Kill(). After the
  // middle one of three dies, enemy(1) is the former third. An entry that is not an Enemy makes
  // the cast throw.
  Enemy& enemy(int i) { return dynamic_cast<Enemy&>(*enemies().enemyList[static_cast<size_t>(i)]); }
  // One enemy's death as the enemies do it: count, then refresh.
  void Kill(Enemy& e) {
    // The flag has to fall before the refresh, which keeps the enemies that are still alive.
    e.isAlive = false;
    ++enemies().killedEnemy;
    enemies().RefreshEnemyList();
  }

  FlowWorld world;
  WinCounter counter;
};

TEST_F(EnemyList, ALevelWithoutEnemiesIsWonOnlyByTheRefreshKeyInAnyState) {
  Launch([](engine::Scene& s) { MakeLevelScene(s, 0); });
  EXPECT_EQ(enemies().totalEnemy, 0);
  // Thirty idle frames show that an empty list alone does not end the level.
  world.Frames(30);
  EXPECT_EQ(counter.wins, 0);
  EXPECT_FALSE(LevelManager::instance->isLevelEnd);

  GameManager::instance->currentGameState = GameStates::None;
  // world.frame() is the number of the frame about to run, so the key goes down in the very next
  // Frames(1).
  world.KeyAt(world.frame(), "space");
  world.Frames(1);
  EXPECT_EQ(counter.wins, 1);
  EXPECT_TRUE(LevelManager::instance->isLevelEnd);
  EXPECT_EQ(GameManager::instance->currentGameState, GameStates::Win);

  world.KeyAt(world.frame(), "space");  // an empty list completes the level again
  world.Frames(1);
  EXPECT_EQ(counter.wins, 2);
  EXPECT_TRUE(LevelManager::instance->isLevelEnd);
}

TEST_F(EnemyList, EnemiesOnInactiveObjectsAreNotCollected) {
  Launch([](engine::Scene& s) {
    MakeLevelScene(s, 2);
    // Deactivating inside the recipe hides the enemy while the scene is still being built, so one
    // of the two is collected.
    s.FindPath("/Tower/Enemy1")->Activate(false);
  });
  EXPECT_EQ(enemies().totalEnemy, 1);
  ASSERT_EQ(enemies().enemyList.size(), 1u);
  Kill(enemy(0));
  EXPECT_EQ(counter.wins, 1) << "the hidden enemy does not hold the level open";
}

TEST_F(EnemyList, DeathsKeepTheOrderAndOnlyTheLastWins) {
  Launch([](engine::Scene& s) { MakeLevelScene(s, 3); });
  // Both references are taken before the first death, while the indices still match the creation
  // order.
  Enemy& a = enemy(0);
  Enemy& c = enemy(2);
  Kill(enemy(1));
  ASSERT_EQ(enemies().enemyList.size(), 2u);
  EXPECT_EQ(enemies().enemyList[0].get(), &a);
  EXPECT_EQ(enemies().enemyList[1].get(), &c);
  world.Frames(1);
  // The last two die in one frame: the first death's refresh still finds the other alive.
  Kill(a);
  EXPECT_EQ(counter.wins, 0);
  Kill(c);
  EXPECT_EQ(counter.wins, 1);
  EXPECT_EQ(enemies().killedEnemy, 3);
  EXPECT_EQ(enemies().totalEnemy, 3);
}

// Equal data pointers show that neither vector was reallocated and that the two were not swapped.
// Two of the four enemies stay alive, so no win is counted.
TEST_F(EnemyList, ARefreshReusesTheListsStorage) {
  Launch([](engine::Scene& s) { MakeLevelScene(s, 4); });
  const auto* listData = enemies().enemyList.data();
  const auto* tempData = enemies().tempEnemyList.data();
  ASSERT_NE(tempData, nullptr) << "the scratch list is reserved at creation";
  enemies().RefreshEnemyList();  // all alive: only the list contents are rebuilt
  EXPECT_EQ(enemies().enemyList.size(), 4u);
  Kill(enemy(3));
  Kill(enemy(0));
  EXPECT_EQ(enemies().enemyList.data(), listData);
  EXPECT_EQ(enemies().tempEnemyList.data(), tempData);
  EXPECT_EQ(counter.wins, 0);
}

TEST_F(EnemyList, ADestroyedEnemyCountsAsDead) {
  Launch([](engine::Scene& s) { MakeLevelScene(s, 1); });
  // Nothing here clears isAlive or calls Kill(); the refresh has to drop the entry because its
  // object is gone.
  world.engine.activeScene()->Destroy(enemy(0).object());
  world.Frames(1);
  enemies().RefreshEnemyList();
  EXPECT_EQ(counter.wins, 1);
}

}  // namespace
}  // namespace gf::game::testing
