#include "game/enemies/enemy.h"

namespace gf::game {

void Enemy::Reflect(engine::TypeBuilder<Enemy>& t) {
  t.Field("isAlive", &Enemy::isAlive, engine::kHidden);
}

}  // namespace gf::game
