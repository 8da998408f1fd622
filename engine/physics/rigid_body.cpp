/*
 * Ties a rigid body component to its counterpart in the physics world. Activation, deactivation
 * and destruction go to the physics system, while most other methods look the world up again on
 * each call through LiveWorld. Setters write the component's own field first and then pass the
 * value to the world if the body is live, so a value set while the body is missing or off stays on
 * the component. Forces have no such field and need a live body at the moment of the call.
 */
#include "engine/physics/rigid_body.h"

#include "engine/physics/physics_system.h"

namespace gf::engine {

void RigidBody::Reflect(TypeBuilder<RigidBody>& t) {
  t.Field("mass", &RigidBody::mass, kNotNegative);
  t.Field("gravity", &RigidBody::gravity);
  t.Field("kinematic", &RigidBody::kinematic);
  t.Field("constraints", &RigidBody::constraints);
  t.Field("linearDamping", &RigidBody::linearDamping, kNotNegative);
  t.Field("angularDamping", &RigidBody::angularDamping, kNotNegative);
  t.Field("sleepSpeed", &RigidBody::sleepSpeed, kNotNegative);
  t.Field("sleepSpinDeg", &RigidBody::sleepSpinDeg, kNotNegative);
  t.Field("sleepAfter", &RigidBody::sleepAfter);
  t.Field("settleWhenStill", &RigidBody::settleWhenStill);
}

PhysicsSystem* RigidBody::System() const {
  return PhysicsSystem::Of(engine());
}

void RigidBody::OnActivate() {
  if (PhysicsSystem* s = System()) s->AddBody(*this);
}

void RigidBody::OnDeactivate() {
  if (PhysicsSystem* s = System()) s->DeactivateBody(*this);
}

// A body kept, switched off, while its object was inactive leaves the world with the component.
void RigidBody::OnDestroy() {
  if (PhysicsSystem* s = System()) s->RemoveBody(*this);
}

namespace {
// The world when the body exists in it and is on, else nullptr: a body kept off while its object
// is inactive takes what code sets on the component when it comes back.
PhysicsWorld* LiveWorld(const RigidBody& rb, PhysicsSystem* s) {
  // The order matters: a null system ends the test first, and the id is asked about being enabled
  // only once it is known to be alive.
  return s && s->world().IsAlive(rb.bodyId()) && s->world().IsBodyEnabled(rb.bodyId()) ? &s->world()
                                                                                       : nullptr;
}
}  // namespace

glm::vec3 RigidBody::velocity() const {
  if (PhysicsWorld* w = LiveWorld(*this, System())) return w->GetVelocity(body_);
  // This is the stored value, which SetVelocity writes even while the body is live; reading a live
  // velocity does not refresh it.
  return pendingVelocity_;
}

void RigidBody::SetVelocity(const glm::vec3& v) {
  pendingVelocity_ = v;
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->SetVelocity(body_, v);
}

glm::vec3 RigidBody::angularVelocity() const {
  if (PhysicsWorld* w = LiveWorld(*this, System())) return w->GetAngularVelocityDeg(body_);
  return pendingAngularVelocity_;
}

void RigidBody::SetAngularVelocity(const glm::vec3& v) {
  pendingAngularVelocity_ = v;
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->SetAngularVelocityDeg(body_, v);
}

void RigidBody::SetKinematic(bool on) {
  kinematic = on;
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->SetKinematic(body_, on);
}

void RigidBody::SetGravity(bool use) {
  gravity = use;
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->SetGravity(body_, use);
}

void RigidBody::SetConstraints(int32_t freezeBits) {
  // Bits outside Freeze::All are dropped before the value is narrowed to eight bits for the world.
  constraints = freezeBits & Freeze::All;
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->SetFreeze(body_, static_cast<uint8_t>(constraints));
}

void RigidBody::SetTriggerFamily(uint32_t family) {
  family_ = family;
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->SetFamily(body_, family);
}

void RigidBody::SetMass(float m) {
  mass = m;
  // A mass of zero or less is kept in the field but not passed on, so this call leaves the live
  // body's mass as it was.
  if (PhysicsWorld* w = LiveWorld(*this, System()); w && m > 0.f) w->SetMass(body_, m);
}

void RigidBody::SetDamping(float linear, float angular) {
  linearDamping = linear;
  angularDamping = angular;
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->SetDamping(body_, linear, angular);
}

void RigidBody::SetSleep(const SleepDef& sleep) {
  sleepSpeed = sleep.speed;
  sleepSpinDeg = sleep.spinDeg;
  sleepAfter = sleep.after;
  settleWhenStill = sleep.settle;
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->SetSleep(body_, sleep);
}

void RigidBody::AddForce(const glm::vec3& force) {
  // Without a live body the force is dropped, not saved for later.
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->AddForce(body_, force);
}

void RigidBody::AddImpulse(const glm::vec3& impulse) {
  // Also keeps the division below away from a zero mass.
  if (kinematic || mass <= 0.f) return;
  // With mass 2, velocity (1, 0, 0) and impulse (4, 0, 0), the new velocity is (3, 0, 0). Without
  // a live body this adds to the pending velocity, so repeated impulses build up there.
  SetVelocity(velocity() + impulse / mass);
}

void RigidBody::AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier) {
  if (PhysicsWorld* w = LiveWorld(*this, System()))
    w->AddExplosionForce(body_, force, center, radius, upwardsModifier);
}

void RigidBody::Teleport(const glm::vec3& position) {
  transform().SetPosition(position);
  if (PhysicsWorld* w = LiveWorld(*this, System())) {
    w->SetPose(body_, {position, transform().rotation()});
    // Read after SetPosition, so the recorded version is that of the transform the body was just
    // placed from.
    syncedVersion_ = transform().version();
  }
}

bool RigidBody::IsSleeping() const {
  PhysicsWorld* w = LiveWorld(*this, System());
  // A body that is missing or switched off counts as asleep.
  return w ? w->IsSleeping(body_) : true;
}

void RigidBody::WakeUp() {
  if (PhysicsWorld* w = LiveWorld(*this, System())) w->WakeUp(body_);
}

glm::vec3 RigidBody::worldCenterOfMass() const {
  if (PhysicsWorld* w = LiveWorld(*this, System())) return w->GetCentreOfMass(body_);
  // The fallback is the object's position, which can differ from the centre of mass when the shape
  // is off-centre.
  return transform().position();
}

}  // namespace gf::engine
