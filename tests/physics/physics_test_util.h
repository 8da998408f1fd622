/*
 * Builds one-collider bodies in a world, advances it in fixed steps and records the contact and
 * trigger events it reports. The helpers return body and collider handles together, so a test can
 * move the body and look up its collider in the recorded events. A recorder gets events only after
 * it is set as the world's contact listener, and it must outlive the stepping.
 */
#pragma once
// Small scenes and an event recorder for the physics tests.
#include <functional>
#include <vector>

#include "engine/physics/physics_world.h"

namespace gf::engine::test {

inline constexpr float kStep = 0.02f;

struct RecordedEvent {
  bool trigger = false;
  CollisionEvent event;
};

class EventRecorder : public ContactListener {
 public:
  void OnContactEnter(const CollisionEvent& event) override {
    events.push_back({false, event});
    if (onEvent) onEvent(events.back());
  }
  void OnTriggerEntry(const CollisionEvent& event) override {
    events.push_back({true, event});
    if (onEvent) onEvent(events.back());
  }
  // Order matters: an event counts only if `self` and `other` match the arguments in that order.
  int Count(bool trigger, ColliderId self, ColliderId other) const {
    int count = 0;
    for (const RecordedEvent& e : events)
      if (e.trigger == trigger && e.event.self == self && e.event.other == other) ++count;
    return count;
  }
  std::vector<RecordedEvent> events;
  // Called right after an event is stored, with a reference into `events`. A later event can
  // reallocate the vector, so copy what must be kept.
  std::function<void(const RecordedEvent&)> onEvent;
};

struct Placed {
  BodyId body;
  ColliderId collider;
};

inline Placed AddStaticBox(PhysicsWorld& world, glm::vec3 position, glm::vec3 size, bool trigger = false,
                           int layer = 0) {
  const BodyId body = world.CreateBody({.type = BodyType::Static, .position = position, .layer = layer});
  return {body, world.AddCollider(body, {.shape = ShapeKind::Box, .size = size, .trigger = trigger})};
}

inline Placed AddFloor(PhysicsWorld& world, int layer = 0) {
  // Top face at y = 0.
  return AddStaticBox(world, {0, -0.5f, 0}, {40, 1, 40}, false, layer);
}

inline Placed AddDynamicBox(PhysicsWorld& world, glm::vec3 position, glm::vec3 size = glm::vec3(1.f),
                            BodyDef def = {}) {
  def.position = position;
  const BodyId body = world.CreateBody(def);
  return {body, world.AddCollider(body, {.shape = ShapeKind::Box, .size = size})};
}

inline Placed AddBall(PhysicsWorld& world, glm::vec3 position, float radius, BodyDef def = {}) {
  def.position = position;
  const BodyId body = world.CreateBody(def);
  return {body, world.AddCollider(body, {.shape = ShapeKind::Sphere, .radius = radius})};
}

// Adding 0.5 rounds to the nearest whole step, so a quotient just under 65 for 1.3 s still gives
// 65 steps.
inline void StepFor(PhysicsWorld& world, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) world.Step(kStep);
}

}  // namespace gf::engine::test
