#pragma once

namespace gf::game {

// Makes the enemies' component types known to scene loading.
void RegisterEnemyTypes();

}  // namespace gf::game
