#pragma once
// An enemy on the tower. For now only what the level's enemy list reads; sight, fire, damage and
// death come with the enemies' own work.
#include "engine/core/component.h"

namespace gf::game {

class Enemy : public engine::Component {
  GF_COMPONENT(Enemy)
 public:
  bool isAlive = true;
};

}  // namespace gf::game
