#pragma once
// The rigid-body world of a scene, over Bullet (kept out of this header). The caller steps it at a
// fixed rate; contact and trigger enters are reported from inside Step. Handles stay safe to hold:
// a removed body or collider reads as dead.
//
// Units: world units, seconds, kilograms; angular velocities in degrees per second.
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/layer_table.h"
#include "engine/core/log_sink.h"
#include "engine/physics/body_def.h"
#include "engine/physics/collider_def.h"
#include "engine/physics/contact_listener.h"
#include "engine/physics/joint_def.h"
#include "engine/physics/physics_ids.h"

namespace gf::engine {

struct Pose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};

struct RayHit {
  ColliderId collider;
  BodyId body;
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
  float distance = 0.f;
};

// What the world holds and works on right now: for benchmarks, tests and the debug view.
struct PhysicsWorldStats {
  int bodies = 0;
  int movingBodies = 0;      // dynamic (not held) and kinematic: what Bullet integrates
  int awakeBodies = 0;       // moving dynamic bodies that are not asleep
  int broadphasePairs = 0;   // object pairs whose bounds overlap and that may collide
  int contactManifolds = 0;  // pairs the narrowphase keeps points for
  int touchingPairs = 0;     // collider pairs touching now (what enter events are found from)
  int steppedObjects = 0;    // Bullet objects its step walks: those that can move (still ones are set aside)
  int parkedObjects = 0;     // Bullet objects out of the broadphase's trees (switched off and set aside)
};

// Told when a step hands its bodies to Bullet's stepping and gets them back, and when the engine's
// own work inside that stepping (its tick: sleep clocks, fast-body sweeps, touching pairs) begins
// and ends. Benchmarks price Bullet's own share of a step with it. Its calls must not touch the world.
class StepWatcher {
 public:
  virtual ~StepWatcher() = default;
  virtual void OnSimulationBegin() = 0;
  virtual void OnTickBegin() = 0;
  virtual void OnTickEnd() = 0;
  virtual void OnSimulationEnd() = 0;
  // The engine's own work that Bullet calls for each pair (its broadphase's pair filter, and
  // its narrowphase deciding which pairs it need not meet) runs too often to be marked every time:
  // it is marked for one call in kSampledEvery, around the engine's part only (not Bullet's own
  // meeting of the pair).
  static constexpr int kSampledEvery = 61;
  virtual void OnSampledEngineWorkBegin() {}
  virtual void OnSampledEngineWorkEnd() {}
};

struct PhysicsWorldDef {
  glm::vec3 gravity{0.f, -9.81f, 0.f};
  LayerTable layers;
  LogSink log;  // bad definitions are reported here, one line each
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(PhysicsWorldDef def = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Runs exactly one simulation step of `dt` seconds, then reports the step's new pairs to the
  // listener. Not re-entrant: do not call Step from a handler.
  void Step(float dt);
  // The listener is not owned; pass nullptr to stop reporting.
  void SetContactListener(ContactListener* listener);
  const LayerTable& Layers() const;
  // Not owned; nullptr (the default) watches nothing.
  void SetStepWatcher(StepWatcher* watcher);
  PhysicsWorldStats GetStats() const;
  // Depth of the broadphase tree of still objects (what rays and queries walk). A walk over the
  // whole tree: for tests and benchmarks, not for every frame.
  int StillTreeDepth() const;
  // Benchmarks and tests: beside the step's contact bookkeeping (which reads only the manifolds
  // whose contacts changed), also run the pass over every contact point, time both, and count the
  // ticks where their touching pairs or new pairs differ.
  struct ContactBookkeepingCheck {
    int ticks = 0;
    int mismatches = 0;
    double bookkeepingSeconds = 0;  // the step's own pass
    double everyPointSeconds = 0;   // the pass over every point
  };
  void SetContactBookkeepingCheck(bool on);
  ContactBookkeepingCheck GetContactBookkeepingCheck() const;
  // Benchmarks and tests: a fast body swept against its own broadphase pairs is also swept through
  // the broadphase trees, and the sweeps whose hit or crossed triggers differ are counted.
  struct FastSweepCheck {
    int fastBodies = 0;  // bodies swept
    int sweeps = 0;      // of them, swept through their own pairs, and so both ways
    int mismatches = 0;
    int ties = 0;  // both met a solid at the same point of the way, each another one first
  };
  void SetFastSweepCheck(bool on);
  FastSweepCheck GetFastSweepCheck() const;
  // Benchmarks: with false, every pair whose bounds meet goes straight to Bullet's own narrowphase,
  // as in a bare Bullet world (what the heaviest level's benchmark prices Bullet's side against).
  // The engine's near callback otherwise passes over pairs it can show apart.
  void SetNarrowphaseShortcuts(bool on);

  // --- bodies ---------------------------------------------------------------------------------
  // Invalid id (and one log line) for a bad definition: dynamic without positive mass, layer
  // outside 0..31.
  BodyId CreateBody(const BodyDef& def);
  // Removes the body with its colliders. Safe inside a handler; bodies resting on it wake up.
  void RemoveBody(BodyId body);
  bool IsAlive(BodyId body) const;
  // Switches a body off in place, or on again, at the cost of its own pairs (not the world's):
  // off, it stays in the world with its colliders but meets nothing (no pairs, contacts, triggers
  // or queries), does not move and wakes nothing; on again it is at rest where it stands, and what
  // it touches there wakes. Setters still work on a body that is off (a pose set now holds when it
  // comes back); velocities and forces given meanwhile are dropped. Bodies held by joints cannot
  // be switched off (remove them instead): the call is refused with a log line.
  void SetBodyEnabled(BodyId body, bool enabled);
  bool IsBodyEnabled(BodyId body) const;

  BodyType GetType(BodyId body) const;
  // Dynamic <-> kinematic at run time. Static bodies stay static.
  void SetKinematic(BodyId body, bool kinematic);
  bool IsKinematic(BodyId body) const;
  Pose GetPose(BodyId body) const;
  // Teleports the body (no sweep, no velocity change) and wakes it.
  void SetPose(BodyId body, const Pose& pose);
  glm::vec3 GetVelocity(BodyId body) const;
  void SetVelocity(BodyId body, glm::vec3 velocity);
  glm::vec3 GetAngularVelocityDeg(BodyId body) const;
  void SetAngularVelocityDeg(BodyId body, glm::vec3 degreesPerSecond);
  float GetMass(BodyId body) const;
  void SetMass(BodyId body, float mass);
  bool UsesGravity(BodyId body) const;
  void SetGravity(BodyId body, bool gravity);
  uint8_t GetFreeze(BodyId body) const;
  void SetFreeze(BodyId body, uint8_t freezeFlags);
  // BodyDef::family; pairs are filtered again.
  void SetFamily(BodyId body, uint32_t family);
  int GetLayer(BodyId body) const;
  void SetLayer(BodyId body, int layer);
  void* GetBodyUserData(BodyId body) const;
  void SetBodyUserData(BodyId body, void* userData);
  // World-space centre of mass (the point explosions and forces act on).
  glm::vec3 GetCentreOfMass(BodyId body) const;
  bool IsSleeping(BodyId body) const;
  void WakeUp(BodyId body);
  SleepDef GetSleep(BodyId body) const;
  // A non-positive `after` is refused with a log line.
  void SetSleep(BodyId body, const SleepDef& sleep);
  void SetDamping(BodyId body, float linear, float angular);
  // The velocity at the start of the last step (zero for a body that was asleep then): the speed
  // of an impact, before the solver took it away.
  glm::vec3 GetVelocityBeforeStep(BodyId body) const;
  // How many bodies the world has slots for (alive or free): the most it has held at once.
  size_t BodySlots() const;
  // The same for colliders.
  size_t ColliderSlots() const;
  // Fills `out` with the dynamic bodies the last step moved (the awake ones), in no set order.
  // Costs the world's moving bodies, not all of them.
  void CollectMovedBodies(std::vector<BodyId>& out) const;

  // A force in newtons, acting over the next step only.
  void AddForce(BodyId body, glm::vec3 force);
  // See ExplosionForceAt. Acts over the next step; kinematic and fully frozen bodies do not move.
  void AddExplosionForce(BodyId body, float force, glm::vec3 centre, float radius, float upwardsModifier);

  // --- colliders ------------------------------------------------------------------------------
  // Invalid id (and one log line) for a bad definition: dead body, degenerate size or hull, a
  // triangle mesh on a dynamic body.
  ColliderId AddCollider(BodyId body, const ColliderDef& def);
  void RemoveCollider(ColliderId collider);
  bool IsAlive(ColliderId collider) const;
  // Whether the collider is built from this shape, placement and trigger flag (material and user
  // data aside): a definition that would build the same collider again.
  bool HasShape(ColliderId collider, const ColliderDef& def) const;
  BodyId GetBody(ColliderId collider) const;
  const std::vector<ColliderId>& GetColliders(BodyId body) const;

  bool IsEnabled(ColliderId collider) const;
  void SetEnabled(ColliderId collider, bool enabled);
  bool IsTrigger(ColliderId collider) const;
  void SetTrigger(ColliderId collider, bool trigger);
  void SetMaterial(ColliderId collider, PhysicsMaterial material);
  PhysicsMaterial GetMaterial(ColliderId collider) const;
  // Box colliders only: full edge lengths.
  glm::vec3 GetBoxSize(ColliderId collider) const;
  void SetBoxSize(ColliderId collider, glm::vec3 size);
  void SetSphereRadius(ColliderId collider, float radius);
  void SetCenter(ColliderId collider, glm::vec3 center);
  void* GetColliderUserData(ColliderId collider) const;
  void SetColliderUserData(ColliderId collider, void* userData);

  // --- joints (physics_joints.cpp) -------------------------------------------------------------
  // Invalid id (and one log line) for a bad definition: bodyA dead or static, bodyB dead or the
  // same body, a zero axis, limits out of range or crossed. Removing either body removes the joint.
  JointId CreateJoint(const JointDef& def);
  void RemoveJoint(JointId joint);
  bool IsAlive(JointId joint) const;
  // The joints that hold the body, in the order they were made.
  std::vector<JointId> GetJoints(BodyId body) const;
  bool HasJoints(BodyId body) const;

  // --- queries --------------------------------------------------------------------------------
  // First enabled collider on a layer of `layerMask` along the ray; triggers count unless
  // `hitTriggers` is false. A zero direction or non-positive length finds nothing.
  std::optional<RayHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                uint32_t layerMask = kAllLayers, bool hitTriggers = true) const;
  // Every enabled collider (triggers too, all layers) touching the sphere, each once. The second
  // form fills `out` (emptied first), so a caller that keeps its list makes no allocation.
  std::vector<ColliderId> OverlapSphere(glm::vec3 centre, float radius) const;
  void OverlapSphere(glm::vec3 centre, float radius, std::vector<ColliderId>& out) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace gf::engine
