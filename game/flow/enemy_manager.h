#pragma once
// The living enemies of the level and the kill counters; declares the level won when a refresh
// finds none left.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/flow/listed_enemy.h"

namespace gf::game {

class EnemyManager : public engine::Component {
  GF_COMPONENT(EnemyManager)
 public:
  static engine::Ref<EnemyManager> instance;

  // The collected enemies still alive, in the order found. Only ever shrinks.
  std::vector<engine::Ref<ListedEnemy>> enemyList;
  std::vector<engine::Ref<ListedEnemy>> tempEnemyList;  // scratch, reused by every refresh
  int32_t totalEnemy = 0;                               // enemies found at creation
  int32_t killedEnemy = 0;                              // raised by each enemy's death

  // Keeps the enemies that are alive (a destroyed one counts as dead), then checks for the
  // win. Allocates nothing: both lists keep the storage reserved at creation.
  void RefreshEnemyList();
  void CheckLevelEnd();

 protected:
  void OnCreate() override;
  void OnFrame() override;  // the space key refreshes, in every state
};

}  // namespace gf::game
