#pragma once
// One-line error reports of the physics module, prefixed "physics: ". Internal to engine/physics.
#include <string_view>

namespace gf::engine {

void LogPhysics(std::string_view message);

}  // namespace gf::engine
