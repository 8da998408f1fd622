#include "engine/physics/physics_log.h"

#include <cstdio>

namespace gf::engine {

void LogPhysics(std::string_view message) {
  std::fprintf(stderr, "physics: %.*s\n", static_cast<int>(message.size()), message.data());
}

}  // namespace gf::engine
