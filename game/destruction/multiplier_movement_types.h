#pragma once
// How a multiplier gate moves around the tower. Stored as a plain integer in scene data.
#include <cstdint>

namespace gf::game {

enum class MultiplierMovementTypes : int32_t {
  None = 0,              // keeps its placed position
  FullRotate = 1,        // circles the tower's axis without end
  UpDown = 2,            // rises and sinks between two heights, pausing at each end
  RestrictedRotate = 3,  // swings along an arc between two angles, pausing at each end
};

}  // namespace gf::game
