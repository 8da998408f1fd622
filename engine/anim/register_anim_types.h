#pragma once

namespace gf::engine {

// Makes the animation component types known to scene loading. Called once at start-up.
void RegisterAnimTypes();

}  // namespace gf::engine
