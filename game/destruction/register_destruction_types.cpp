/*
 * Runs both halves of the registration, gates first, then buildings.
 */
#include "game/destruction/register_destruction_types.h"

namespace gf::game {

void RegisterDestructionTypes() {
  RegisterGateTypes();
  RegisterBuildingTypes();
}

}  // namespace gf::game
