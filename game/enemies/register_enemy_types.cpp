/*
 * Registers Enemy, a concrete type behind the ListedEnemy entries EnemyManager collects.
 */
#include "game/enemies/register_enemy_types.h"

#include "game/enemies/enemy.h"

namespace gf::game {

void RegisterEnemyTypes() {
  engine::Register<Enemy>();
}

}  // namespace gf::game
