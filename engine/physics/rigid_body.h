#pragma once
// A rigid body component: the object moves under physics (dynamic) or by code (kinematic).
// Colliders on the object and below it (down to another body) make up its shape.
#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/physics/body_def.h"
#include "engine/physics/physics_ids.h"

namespace gf::engine {

class PhysicsSystem;

// Laid out so that what the physics reads and writes of each body every step (its id, the
// transform version it was placed from) shares the first lines with the component's own flags:
// a step reads a hundred bodies back and places seventy guards' bones, each elsewhere in memory.
class alignas(64) RigidBody : public Component {
  GF_COMPONENT(RigidBody)

  friend class PhysicsSystem;
  BodyId body_;
  uint64_t syncedVersion_ = ~0ull;  // transform version the body was last placed from
  uint64_t movedInReadBack_ = 0;    // the physics' last read-back that moved the object

 public:
  float mass = 1.f;
  bool gravity = true;
  bool kinematic = false;
  int32_t constraints = Freeze::None;  // Freeze bits: frozen axes keep their position or rotation
  float linearDamping = 0.f;
  float angularDamping = 0.05f;
  // Sleep: still below these speeds for sleepAfter seconds, the body falls asleep (SleepDef).
  float sleepSpeed = SleepDef{}.speed;
  float sleepSpinDeg = SleepDef{}.spinDeg;
  float sleepAfter = SleepDef{}.after;
  bool settleWhenStill = false;  // debris: fixed in place once still, until disturbed

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;  // degrees per second
  void SetAngularVelocity(const glm::vec3& degreesPerSecond);
  void SetKinematic(bool kinematic);
  void SetGravity(bool use);
  void SetConstraints(int32_t freezeBits);
  void SetMass(float m);
  void SetDamping(float linear, float angular);
  void SetSleep(const SleepDef& sleep);
  // BodyDef::family: bodies of one family never meet each other's triggers.
  void SetTriggerFamily(uint32_t family);

  // A force acting over the next fixed step.
  void AddForce(const glm::vec3& force);
  // A change of momentum now (mass × velocity).
  void AddImpulse(const glm::vec3& impulse);
  // Magnitude force × (1 − d / radius) for a centre of mass at d < radius from the centre lowered by
  // upwardsModifier along world y, pointing away from that centre, acting over one fixed step.
  // Kinematic and fully frozen bodies are not moved.
  void AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier = 0.f);
  // Teleports the body and its object.
  void Teleport(const glm::vec3& position);
  bool IsSleeping() const;
  void WakeUp();
  glm::vec3 worldCenterOfMass() const;

  BodyId bodyId() const { return body_; }

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
  void OnDestroy() override;

 private:
  PhysicsSystem* System() const;

  glm::vec3 pendingVelocity_{0.f};  // set before the body exists
  glm::vec3 pendingAngularVelocity_{0.f};
  uint32_t family_ = 0;
};

}  // namespace gf::engine
