/*
 * Registers the gate component and the manager that numbers the gates; RegisterDestructionTypes
 * calls it before the building half.
 */
#include "engine/core/reflection.h"
#include "game/destruction/multiplier_manager.h"
#include "game/destruction/multiplier_object.h"
#include "game/destruction/register_destruction_types.h"

namespace gf::game {

void RegisterGateTypes() {
  engine::Register<MultiplierObject>();
  engine::Register<MultiplierManager>();
}

}  // namespace gf::game
