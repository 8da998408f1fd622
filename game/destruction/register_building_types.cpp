/*
 * Makes the component types of a destructible building known to reflection, from the manager down
 * to the single piece; RegisterDestructionTypes calls it after the gates.
 */
#include "engine/core/reflection.h"
#include "game/destruction/building_manager.h"
#include "game/destruction/debris_settling.h"
#include "game/destruction/destructible_unit.h"
#include "game/destruction/register_destruction_types.h"
#include "game/destruction/solid_part.h"

namespace gf::game {

void RegisterBuildingTypes() {
  engine::Register<BuildingManager>();
  engine::Register<SolidPart>();
  engine::Register<DestructibleUnit>();
  engine::Register<DebrisSettling>();
}

}  // namespace gf::game
