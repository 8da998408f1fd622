#include "game/destruction/debris_settling.h"

#include "engine/core/reflection.h"
#include "engine/physics/rigid_body.h"

namespace gf::game {

void DebrisSettling::Reflect(engine::TypeBuilder<DebrisSettling>& t) {
  t.Field("sleepSpeed", &DebrisSettling::sleepSpeed);
  t.Field("sleepSpinDeg", &DebrisSettling::sleepSpinDeg);
  t.Field("sleepAfter", &DebrisSettling::sleepAfter);
  t.Field("linearDamping", &DebrisSettling::linearDamping);
  t.Field("angularDamping", &DebrisSettling::angularDamping);
}

void DebrisSettling::SettleLikeDebris(engine::RigidBody& body) const {
  // The body's own fields, which it is made with (a non-positive time is refused then, with one
  // log line, for the physics layer's default).
  body.sleepSpeed = sleepSpeed;
  body.sleepSpinDeg = sleepSpinDeg;
  body.sleepAfter = sleepAfter;
  body.settleWhenStill = true;
  body.linearDamping = linearDamping;
  body.angularDamping = angularDamping;
}

}  // namespace gf::game
