#pragma once
// Handles to bodies and colliders of a PhysicsWorld. A handle names a slot and the slot's generation,
// so a handle kept after its target was removed reads as dead (IsAlive false) instead of dangling.
#include <cstdint>
#include <functional>

namespace gf::engine {

struct BodyId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live body

  bool IsValid() const { return generation != 0; }
  friend bool operator==(BodyId, BodyId) = default;
  friend auto operator<=>(BodyId, BodyId) = default;
};

struct ColliderId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 never names a live collider

  bool IsValid() const { return generation != 0; }
  friend bool operator==(ColliderId, ColliderId) = default;
  friend auto operator<=>(ColliderId, ColliderId) = default;
};

}  // namespace gf::engine
