#pragma once
// How a building's pieces come to rest once released (docs/decisions/debris-rest.md). One per
// building, on its root beside the BuildingManager; the level sets every value. Each physical
// piece's body takes them at set-up (they matter from its release on: a held piece is fixed
// anyway): a piece still for `sleepAfter` seconds settles in place on its own instead of waiting
// for a whole pile to stop jittering, and damping takes the spin out of tumbling chunks. A piece
// that rocks where it lies settles too, by the physics layer's in-place rule (SleepDef).
//
// A building without this component leaves its pieces the physics layer's default sleep: a pile
// of them never comes to rest.
#include "engine/core/component.h"

namespace gf::engine {
class RigidBody;
}

namespace gf::game {

class DebrisSettling : public engine::Component {
  GF_COMPONENT(DebrisSettling)
 public:
  float sleepSpeed = 0.f;    // units a second: slower than this counts as still
  float sleepSpinDeg = 0.f;  // degrees a second
  float sleepAfter = 0.f;    // seconds still before the piece settles; > 0
  float linearDamping = 0.f;
  float angularDamping = 0.f;

  // Gives one piece's body these settings (and settling) before it is attached: it is made with them.
  void SettleLikeDebris(engine::RigidBody& body) const;
};

}  // namespace gf::game
