/*
 * Goes through the scene's gates once at start; each takes the list's length as its number before
 * joining, so gateList[gateID] is that gate.
 */
#include "game/destruction/multiplier_manager.h"

#include "engine/core/scene.h"

namespace gf::game {

void MultiplierManager::Reflect(engine::TypeBuilder<MultiplierManager>& t) {
  t.Field("gateList", &MultiplierManager::gateList, engine::kHidden);
}

void MultiplierManager::OnStart() {
  for (MultiplierObject* gate : scene().FindComponents<MultiplierObject>()) {
    gate->gateID = static_cast<int32_t>(gateList.size());
    gateList.push_back(gate);
  }
}

}  // namespace gf::game
