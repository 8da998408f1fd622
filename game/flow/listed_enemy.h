#pragma once
// What the level's enemy list knows of an enemy: a component that is alive or not. The enemies
// (game/enemies) build on the flow, so the list holds them through this base and the flow links
// none of the enemies' code.
#include "engine/core/component.h"

namespace gf::game {

class ListedEnemy : public engine::Component {
  GF_COMPONENT(ListedEnemy)
 public:
  virtual bool IsAlive() const = 0;
};

}  // namespace gf::game
