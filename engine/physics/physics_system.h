#pragma once
// The physics of the running scene: keeps a PhysicsWorld in step with the RigidBody and Collider
// components, steps it at every fixed step and delivers contact and trigger enters to components.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layer_table.h"
#include "engine/core/transform.h"
#include "engine/physics/contact_listener.h"
#include "engine/physics/physics_world.h"

namespace gf::engine {

class Collider;
class RigidBody;

class PhysicsSystem : public EngineSystem, private ContactListener, private TransformWatcher {
 public:
  // The world is made from `def`: the layer table and where its errors are logged.
  explicit PhysicsSystem(PhysicsWorldDef def = {});
  ~PhysicsSystem() override;

  // The system of an engine; nullptr when physics was not set up.
  static PhysicsSystem* Of(Engine& engine) { return engine.GetSystem<PhysicsSystem>(); }

  PhysicsWorld& world() { return *world_; }
  const LayerTable& layers() const { return world_->Layers(); }

  // Brings the world in line with the components: builds queued colliders and bodies, and places
  // bodies whose objects were moved by code. Runs before every step and query; not inside a step.
  // Costs what changed since the last sync: the queued colliders and the moved objects.
  void Sync();

  void OnFixedStep(Engine& engine, float dt) override;

  // Component side. A body whose object goes inactive is switched off in place with the colliders
  // it carries (pooled bullets come and go many times a second), and switched on again as it
  // comes back; a body or collider switched off on its own is removed from the world.
  void AddBody(RigidBody& body);
  void DeactivateBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  void QueueCollider(Collider& collider);
  void DeactivateCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  // Every collider at or below the object, down to other bodies, gets rebuilt.
  void QueueCollidersOf(RigidBody& body);
  // Builds a switched-off collider onto its body now and keeps it in the world, off, so that
  // switching the component on later (a guard's limbs as it dies) only switches it on. Does
  // nothing for a collider that is on, has no body or is still to be built.
  void BuildSwitchedOff(Collider& collider);

  // Every enabled collider touching the sphere, into `out` (emptied first), from kept storage.
  void OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out);

  Collider* ColliderOf(ColliderId id) const;
  RigidBody* BodyOf(BodyId id) const;
  bool inStep() const { return inStep_; }

 private:
  void OnContactEnter(const CollisionEvent& event) override;
  void OnTriggerEntry(const CollisionEvent& event) override;
  void OnTransformChanged(Transform& transform) override;
  void OnTransformGone(Transform& transform) override;
  // The body that carries a collider in the world now (Collider::attachedRigidBody, without the search).
  RigidBody* CarrierOf(const Collider& c) const;
  void EnableBody(RigidBody& rb);
  // Whether a collider still in the world (kept with its switched-off body) is what `def` on
  // `body` would build.
  bool KeepsShape(const Collider& c, BodyId body, const ColliderDef& def) const;
  void DropCollidersGoneWhileOff();
  RigidBody* KeeperWhileOff(const Collider& c) const;
  // Builds the colliders waiting for their bodies to be switched off (DeactivateCollider).
  void BuildCollidersWaitingForOff(bool evenIfOn);
  void MakeRoomForBodies();
  // Builds (or keeps) the collider on `rb`'s body, or as static geometry of its own without one;
  // one kept off in the world (BuildSwitchedOff) is switched on if it has the shape. `on` false
  // builds it off (only onto a body).
  void BuildCollider(Collider& c, RigidBody* rb, bool on = true);
  void DropCollider(Collider& c);
  RigidBody* LiveBodyOn(const Transform& t) const;
  void Unwatch(Transform& t);
  void PlaceMovedBodies();
  void ReadBackDynamicBodies();
  bool MovedAboveInThisReadBack(const Transform& t) const;

  std::unique_ptr<PhysicsWorld> world_;
  std::vector<Collider*> queue_;     // colliders to (re)build; removed ones leave a null
  std::vector<Transform*> moved_;    // watched transforms changed since the last sync
  std::vector<Transform*> placing_;  // the moved list being placed by PlaceMovedBodies
  std::vector<BodyId> awake_;        // scratch: dynamic bodies moved by the last step
  struct ReadBack {
    RigidBody* body;
    int depth;  // in the object tree
  };
  std::vector<ReadBack> readBack_;         // scratch
  std::vector<ReadBack> readBackByDepth_;  // scratch: the same, sorted by depth
  std::vector<uint32_t> depthStarts_;      // scratch: where each depth starts in the sorted list
  uint64_t readBackPass_ = 0;              // counts read-backs (RigidBody::movedInReadBack_)
  std::vector<BodyId> switchedOn_;         // bodies switched on since the last sync
  std::vector<ColliderId> idScratch_;
  std::vector<ColliderId> overlapScratch_;  // the world's answer to an overlap query
  std::vector<Collider*> colliderScratch_;
  std::vector<Collider*> placeScratch_;
  std::vector<Collider*> building_;      // the queue being built by Sync
  ColliderDef describing_;               // BuildCollider's definition, kept with its room
  std::vector<Collider*> buildWhenOff_;  // to build onto their bodies once those are off
  std::vector<Collider*> waitingScratch_;
  bool inStep_ = false;
};

}  // namespace gf::engine
