#pragma once

namespace gf::game {

// Makes every game-flow component type known to scene loading.
void RegisterFlowTypes();

}  // namespace gf::game
