#include "game/destruction/register_destruction_types.h"

namespace gf::game {

void RegisterGateTypes() {}

}  // namespace gf::game
