#pragma once
// Numbers the level's gates at start: each active gate gets its place in the scene search as its
// gateID (0, 1, 2, ...), so a bullet can tell which gate multiplied it last.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/destruction/multiplier_object.h"

namespace gf::game {

class MultiplierManager : public engine::Component {
  GF_COMPONENT(MultiplierManager)
 public:
  std::vector<engine::Ref<MultiplierObject>> gateList;

 protected:
  void OnStart() override;
};

}  // namespace gf::game
