#include "game/destruction/register_destruction_types.h"

namespace gf::game {

void RegisterBuildingTypes() {}

}  // namespace gf::game
