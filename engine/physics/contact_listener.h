#pragma once
// Enter events of a physics step. Each new touching pair is reported once, to both sides: first with
// one collider as `self`, then with the other. Handlers may remove bodies or disable colliders; a pair
// whose side is gone or disabled by then is skipped.
#include <glm/vec3.hpp>

#include "engine/physics/physics_ids.h"

namespace gf::engine {

struct CollisionEvent {
  ColliderId self;
  ColliderId other;
  BodyId selfBody;
  BodyId otherBody;
  void* selfUserData = nullptr;  // collider user pointers
  void* otherUserData = nullptr;
  void* selfBodyUserData = nullptr;
  void* otherBodyUserData = nullptr;
  glm::vec3 point{0.f};   // world contact point; for triggers the solid collider's centre (see TriggerHit)
  glm::vec3 normal{0.f};  // contacts only: points from `other` towards `self`
  bool selfIsTrigger = false;
};

class ContactListener {
 public:
  virtual ~ContactListener() = default;
  // Two solid colliders started touching.
  virtual void OnContactEnter(const CollisionEvent& event) {}
  // A solid collider started overlapping a trigger (either side may be the trigger: see selfIsTrigger).
  virtual void OnTriggerEntry(const CollisionEvent& event) {}
};

}  // namespace gf::engine
