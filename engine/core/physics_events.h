#pragma once
// What the physics module reports to components. Defined here so that Component's hooks can name
// them; the physics module fills them in.
#include <glm/vec3.hpp>

namespace gf::engine {

class Collider;
class RigidBody;
class SceneObject;

// A new touch between two solid colliders, as seen from one side.
struct Contact {
  Collider* collider = nullptr;      // the other side's collider
  RigidBody* rigidBody = nullptr;    // the body that owns it, or none for static colliders
  SceneObject* object = nullptr;     // the other collider's object
  Collider* thisCollider = nullptr;  // this side's collider
  glm::vec3 point{0.f};              // world contact point
  glm::vec3 normal{0.f};             // pointing from the other side towards this one
  glm::vec3 relativeVelocity{0.f};   // of the other side relative to this one, at first touch
};

// A collider that started overlapping a trigger, as seen from one side.
struct TriggerHit {
  Collider* collider = nullptr;  // the other side's collider
  RigidBody* rigidBody = nullptr;
  SceneObject* object = nullptr;
  Collider* thisCollider = nullptr;
  // The centre of the solid collider as it met the trigger: where a fast body swept into or
  // through the trigger during the step crossed its surface, otherwise its centre after the step.
  glm::vec3 point{0.f};
};

}  // namespace gf::engine
