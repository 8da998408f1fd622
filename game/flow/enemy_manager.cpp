/*
 * Tracks which enemies still live and completes the level when none do. OnCreate collects them
 * once; after that the list only shrinks. A dying enemy raises killedEnemy itself, then calls
 * RefreshEnemyList, which filters the list and passes on to CheckLevelEnd.
 */
#include "game/flow/enemy_manager.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/singleton.h"
#include "game/flow/level_manager.h"

namespace gf::game {

engine::Ref<EnemyManager> EnemyManager::instance;

void ListedEnemy::Reflect(engine::TypeBuilder<ListedEnemy>&) {}

void EnemyManager::Reflect(engine::TypeBuilder<EnemyManager>& t) {
  t.Field("enemyList", &EnemyManager::enemyList, engine::kHidden);
  t.Field("tempEnemyList", &EnemyManager::tempEnemyList, engine::kHidden);
  t.Field("totalEnemy", &EnemyManager::totalEnemy, engine::kHidden);
  t.Field("killedEnemy", &EnemyManager::killedEnemy, engine::kHidden);
  t.Method("RefreshEnemyList", &EnemyManager::RefreshEnemyList);
  t.Method("CheckLevelEnd", &EnemyManager::CheckLevelEnd);
}

void EnemyManager::OnCreate() {
  engine::ClaimInstance(instance, this);
  // Enemies on inactive objects are not collected and never hold the level open.
  for (ListedEnemy* e : scene().FindComponents<ListedEnemy>()) enemyList.push_back(e);
  // Stays at the starting count while enemyList shrinks.
  totalEnemy = static_cast<int32_t>(enemyList.size());
  // The survivors can't outnumber this list, so later refreshes need no new memory.
  tempEnemyList.reserve(enemyList.size());
}

void EnemyManager::OnFrame() {
  if (engine().input().KeyWentDown("space")) RefreshEnemyList();
}

// An enemy must stop reporting IsAlive before this call, as Enemy::Death does, or it stays listed.
// References gone null are dropped too.
void EnemyManager::RefreshEnemyList() {
  tempEnemyList.clear();
  for (const auto& e : enemyList)
    if (e && e->IsAlive()) tempEnemyList.push_back(e);
  enemyList.clear();
  enemyList.insert(enemyList.end(), tempEnemyList.begin(), tempEnemyList.end());
  CheckLevelEnd();
}

// Reached only through a refresh, so a level that starts without enemies isn't completed at
// creation.
void EnemyManager::CheckLevelEnd() {
  if (!enemyList.empty()) return;
  if (LevelManager* level = LevelManager::instance.get()) level->LevelCompleted();
}

}  // namespace gf::game
