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
  // The world refuses a non-positive time with one log line and keeps the body's own.
  body.SetSleep({.speed = sleepSpeed, .spinDeg = sleepSpinDeg, .after = sleepAfter, .settle = true});
  body.SetDamping(linearDamping, angularDamping);
}

}  // namespace gf::game
