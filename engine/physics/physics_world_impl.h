#pragma once
// PhysicsWorld's state. Private to engine/physics: only its .cpp files include this (it pulls in
// Bullet).
//
// Layout: a non-static body is one btRigidBody whose shape holds the body's enabled convex solid
// colliders (the shape itself for one unrotated collider, else a compound). Every other collider
// (triggers, triangle meshes, all colliders of static bodies) is an "attached" btCollisionObject of
// its own that follows the body's pose at the start of each step.
//
// Every Bullet object names what it stands for in its user indices: userIndex = body slot,
// userIndex2 = collider slot (-1 for a body's rigid body), userIndex3 = ObjectRole bits.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "engine/physics/bullet_memory.h"
#include "engine/physics/joint_slot.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/settle_in_place.h"
#include "engine/physics/step_world.h"

namespace gf::engine {

namespace ObjectRole {
inline constexpr int Trigger = 1 << 0;
inline constexpr int NoSolid = 1 << 1;   // a rigid body without solid colliders: pairs with nothing
inline constexpr int Disabled = 1 << 2;  // its body is switched off: pairs with and is found by nothing
}  // namespace ObjectRole

struct ColliderSlot {
  uint32_t generation = 1;
  bool alive = false;
  BodyId body;
  ColliderDef def;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;                 // triangle data the mesh shape points into
  btTransform localFrame = btTransform::getIdentity();  // where the (centred) shape sits in the body's frame
  std::unique_ptr<btCollisionObject> attached;
};

// Laid out by use: what finding, placing and reading back a body reads is in its first cache
// line (a step places about seventy guards' bones and reads a hundred bodies back, each slot far
// from the last in the list).
struct alignas(64) BodySlot {
  // A dynamic body with every axis frozen is held: it lives in Bullet as a static object (no
  // island, no pairs with other still things, nothing to integrate) until an axis is freed.
  // Settled debris (SleepDef::settle) is held the same way until disturbed.
  bool IsHeld() const { return type == BodyType::Dynamic && (freeze == Freeze::All || settled); }
  // Moved by the simulation: dynamic and not held.
  bool IsMover() const { return type == BodyType::Dynamic && !IsHeld(); }
  // Fixed in place as far as Bullet is concerned: static or held.
  bool IsStill() const { return type == BodyType::Static || IsHeld(); }

  uint32_t generation = 1;
  bool alive = false;
  BodyType type = BodyType::Static;
  uint8_t freeze = 0;
  bool settled = false;
  bool unsettleQueued = false;
  bool enabled = true;          // off: kept in the world, meeting nothing (SetBodyEnabled)
  bool posedSinceStep = false;  // placed by code since the last step (PosedBody)
  bool hasAttached = false;
  int layer = 0;
  void* userData = nullptr;
  std::unique_ptr<btRigidBody> rigid;    // null for static bodies
  btVector3 centreOfMassLocal{0, 0, 0};  // rigid frame = body frame shifted by this
  std::vector<ColliderId> colliders;

  float mass = 1.f;
  bool gravity = true;
  float linearDamping = 0.f;
  float angularDamping = 0.f;
  SleepDef sleep{};
  uint32_t family = 0;                       // BodyDef::family
  uint64_t stillNotedAtPass = ~uint64_t{0};  // listed for the still tree's balance in that step
  // A moving body's last wake around itself (WakeAroundMovedBody): the region it woke and the
  // world's count of settled pieces then. Cleared by every other wake around the body.
  bool hasWokeRegion = false;
  btVector3 wokeMin{0, 0, 0}, wokeMax{0, 0, 0};
  uint64_t wokeAtSettles = 0;

  std::unique_ptr<btCompoundShape> compound;
  btTransform staticPose =
      btTransform::getIdentity();          // static bodies: the body's frame (rigid bodies keep theirs)
  std::vector<uint32_t> compoundChildren;  // collider slots, in child order of the rigid's shape
  float sweepThreshold = 0.f;              // dynamic bodies moving farther than this in a step are swept
  btVector3 pendingForce{0, 0, 0};
  btTransform previous = btTransform::getIdentity();  // rigid frame at the start of the step
  btVector3 velocityBefore{0, 0, 0};                  // linear velocity at the start of the step
  // Squared speed at the start of this step or the one before: a fast body is often stopped by a
  // close point the step before its points touch, and it still struck what it touches.
  float recentSpeed2 = 0.f;
  float lastSpeed2 = 0.f;
  InPlaceWatch inPlace;        // settling debris: how long it has stayed where it is
  float stillFromSpeed = 0.f;  // settling debris: its speed when its sleep clock last started
};

// A touching pair found in one tick. `a` < `b`; for contacts the point and normal are as seen by `a`.
struct TouchingPair {
  ColliderId a;
  ColliderId b;
  bool trigger = false;
  bool touching = false;  // a point at distance <= 0 this tick (not merely close)
  bool swept = false;     // found by sweeping a fast body: `point` is where its centre met the trigger
  btVector3 point{0, 0, 0};
  btVector3 normalOnA{0, 0, 0};  // from b towards a

  bool SameAs(const TouchingPair& o) const { return a == o.a && b == o.b; }
  bool operator<(const TouchingPair& o) const { return a != o.a ? a < o.a : b < o.b; }
};

// A collider pair in the touching set, and how many manifolds (or one-tick finds) hold it there.
struct KnownPair {
  ColliderId a;
  ColliderId b;
  int holders = 0;

  bool SameAs(const TouchingPair& o) const { return a == o.a && b == o.b; }
  bool operator<(const TouchingPair& o) const { return a != o.a ? a < o.a : b < o.b; }
};

// What the step last read from one manifold. A manifold holding a pair in the touching set is not
// read again until its contact count changes, a side is switched off, or bodies' colliders are
// re-sorted (compound child indices may then name other colliders). Between two bodies that are
// not compounds the pair is the manifold's own, so a new count alone needs no reading either.
struct ManifoldRecord {
  ColliderId a;
  ColliderId b;
  int points = 0;
  uint32_t colliderMapVersion = 0;
  uint32_t switchedOffVersion = 0;
  bool holds = false;  // holds (a, b) in the touching set
  bool mixed = false;  // its points named more than one collider pair when last read
  // A direction from the manifold's first object towards its second that last showed the two
  // apart, for the near callback's quick test of convex pairs (zero: none yet).
  btVector3 apartAxis{0, 0, 0};
};

// Whether a ball's centre (its core) lies inside a box's core, when that is certain beyond what
// Bullet's distance query could mistake: 1 inside, -1 outside, 0 too near the box's side to tell.
// The near callback asks it for a bullet in a trigger box instead of running that query.
int BallInsideBoxCore(const btCollisionObject& ball, const btCollisionObject& box);

// Bullet's dispatcher with a record per manifold kept at the manifold's own index (Bullet removes
// a manifold by moving the last one into its place, and so do we).
//
// The broadphase keeps a pair while the two objects' bounds, each grown by its own margin, meet, so
// a pile of debris holds several pairs per piece for every one that touches: the narrowphase runs
// only on pairs whose own bounds meet (NarrowphaseWhereBoundsMeet).
class ContactDispatcher : public btCollisionDispatcher {
 public:
  explicit ContactDispatcher(btCollisionConfiguration* configuration);
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  // Room for this many manifolds in Bullet's list of them and in the records.
  void MakeRoom(int manifolds) {
    m_manifoldsPtr.reserve(manifolds);
    records.reserve(manifolds);
  }
  // Pairs are handed over in the order of their objects: each step Bullet's pair cache lists them
  // (three ints each: a pair's place and its objects' numbers) and sorts the list, its first
  // request in the pass. The list is lent room made for the cache's pairs (MakeRoomForSortedPairs).
  void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override {
    LendToBullet lend(sortedPairs);
    btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
  }
  void MakeRoomForSortedPairs(int pairs) {
    sortedPairs.Reserve(3 * sizeof(int) * static_cast<size_t>(pairs));
  }

  std::vector<ManifoldRecord> records;
  std::vector<TouchingPair> releasedHolds;  // pairs held by manifolds Bullet has since let go
  btManifoldArray pairManifolds;            // scratch of the near callback, kept with its room
  StepWatcher* watcher = nullptr;           // the world's (PhysicsWorld::SetStepWatcher)
  uint32_t pairsMet = 0;                    // near-callback calls, for the watcher's sample
  bool shortcuts = true;                    // off: Bullet's own narrowphase for every pair
  SetAsideBlock sortedPairs;
};

// Bullet's solver, given room at load for its per-step lists (one entry a body in an island, one
// a contact point, one or two frictions a point, rows of joints): they grow to each new most in
// play otherwise.
class StepSolver : public btSequentialImpulseConstraintSolver {
 public:
  void MakeRoom(int bodies, int contacts) {
    m_tmpSolverBodyPool.reserve(bodies);
    m_tmpSolverContactConstraintPool.reserve(contacts);
    m_orderTmpConstraintPool.reserve(contacts);
    m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
    m_orderFrictionConstraintPool.reserve(2 * contacts);
  }
  // A joint takes at most six rows (the solver's limit per constraint).
  void MakeRoomForJoints(int joints) {
    m_tmpConstraintSizesPool.reserve(joints);
    m_tmpSolverNonContactConstraintPool.reserve(6 * joints);
    m_orderNonContactConstraintPool.reserve(6 * joints);
  }
};

// A body placed by code since the last step, and the bounds it left (still bodies only).
struct PosedBody {
  BodyId body;
  bool leftBehind = false;
  btVector3 min{0, 0, 0}, max{0, 0, 0};
};

class LayerPairFilter;
struct FastSweepCallback;

// A body that moved farther than its half thickness in this step, and where its pairs are in
// fastPairs (SweepFastBodies).
struct FastBody {
  BodySlot* body = nullptr;
  bool wayInsideBounds = false;  // so its own pairs hold all its sweep can meet
  int firstPair = 0;
  int pairCount = 0;
  // A body of one collider: the box its shape sweeps relative to its way, turning included (the
  // same on the shorter way after a clamp, which keeps the turn).
  bool hasSweptBox = false;
  std::pair<btVector3, btVector3> sweptBox;
};

// What a fast body's sweep is tested against: the other sides of its own pairs, or everything the
// broadphase trees hold on its way.
struct SweepCandidates {
  btBroadphaseProxy* const* proxies = nullptr;
  int count = 0;
  bool walkTrees = false;
  const std::pair<btVector3, btVector3>* sweptBox = nullptr;   // FastBody::sweptBox, if known
  const std::vector<btBroadphaseProxy*>* reBounded = nullptr;  // tried besides the pairs
};

struct PhysicsWorld::Impl {
  explicit Impl(const PhysicsWorldDef& def);
  ~Impl();

  BodySlot* FindBody(BodyId id);
  const BodySlot* FindBody(BodyId id) const;
  ColliderSlot* FindCollider(ColliderId id);
  const ColliderSlot* FindCollider(ColliderId id) const;
  BodyId BodyIdOf(uint32_t slot) const { return {slot, bodies[slot].generation}; }
  ColliderId ColliderIdOf(uint32_t slot) const { return {slot, colliders[slot].generation}; }

  // Pairing rule of the broadphase: layer matrix, and only pairs that can matter.
  bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
  // The collider a Bullet object (and compound child index, -1 if unknown) stands for.
  ColliderId ResolveCollider(const btCollisionObject* object, int childIndex) const;
  bool IsTriggerObject(const btCollisionObject* object) const {
    return (object->getUserIndex3() & ObjectRole::Trigger) != 0;
  }

  btTransform BodyFrame(const BodySlot& body) const;
  void SetBodyFrame(BodySlot& body, const btTransform& frame);
  // Rebuilds a body's Bullet objects from its slot: shape, mass, flags, attached objects.
  void RebuildBody(uint32_t slot);
  // The step's lists of at most one entry a body get room for every body slot (bodies are made at
  // load): a busy frame in play then finds them long enough.
  void MakeRoomForBodies();
  void MakeBulletRoom();
  size_t bulletRoom = 0;  // the body slots MakeBulletRoom last made room for
  void MakeRoomForJoints();
  // Takes the body out of the world and back in (pairs are filtered on the way in).
  void RefilterBody(uint32_t slot);
  // A new motion type (held <-> dynamic), keeping its shape: see SwitchMotion. Wakes what touches it.
  void RetypeBody(uint32_t slot);
  // Gives a body in the world the motion its type and hold call for now (held <-> dynamic) where
  // it stands: its pairs, made for the old motion, are dropped and found again.
  void SwitchMotion(BodySlot& body, uint32_t slot);
  // Its pairs were found under other rules: the broadphase looks for them again where it stands.
  void LookForPairsAgain(BodySlot& body);
  // The rigid body and the attached objects of a body that are in the broadphase.
  template <class Fn>
  void ForEachObjectInWorld(BodySlot& body, Fn&& fn) {
    if (body.rigid && body.rigid->getBroadphaseHandle()) fn(static_cast<btCollisionObject&>(*body.rigid));
    for (ColliderId id : body.colliders)
      if (btCollisionObject* object = colliders[id.index].attached.get();
          object && object->getBroadphaseHandle())
        fn(*object);
  }
  // The phases of RebuildBody (physics_world.cpp).
  void SortColliders(BodySlot& body);
  void ShapeRigidBody(BodySlot& body);
  void ApplyBodyType(BodySlot& body);
  void ApplySurface(BodySlot& body);
  void ConfigureAttached(BodySlot& body, uint32_t slot);
  void AddToWorld(BodySlot& body, uint32_t slot, const btTransform& frame);
  void RemoveFromWorld(BodySlot& body);
  void ApplyMotionSettings(BodySlot& body);
  // Switching off and on (physics_world.cpp): the role bit that keeps a body's objects out of pairs
  // and queries, its own pairs dropped from the broadphase, and Bullet's flags for an object that is
  // off (no simulation, no contact response).
  int DisabledRole(const BodySlot& body) const { return body.enabled ? 0 : ObjectRole::Disabled; }
  void DropPairsOf(btCollisionObject& object);
  void ApplyEnabledState(BodySlot& body);
  // A body that cannot move by itself (still, or switched off) has its objects set aside from the
  // lists Bullet's step walks (step_world.h); one that can is walked.
  void PlaceInStepLists(BodySlot& body);
  void WakeAround(const btVector3& min, const btVector3& max);
  void WakeAroundBody(BodySlot& body);
  void WakeAroundMovedBody(BodySlot& body);
  bool SettledInRegionSince(const BodySlot& body) const;
  // The union of the bounds of a body's objects in the broadphase; false if it has none there.
  bool BodyBounds(const BodySlot& body, btVector3& min, btVector3& max) const;
  void NotePosed(uint32_t slot);
  bool HoldsThingsUp(const BodySlot& body) const;  // a solid collider switched on
  void WakeAroundPosedBodies();                    // at the start of a step
  std::vector<PosedBody> posedBodies;
  void Wake(BodySlot& body);

  // Step machinery (physics_step.cpp).
  // The bodies Bullet moves (dynamic and kinematic ones in the world), from Bullet's own list so
  // that the cost follows them and not every body. Refilled by each call; do not nest.
  const std::vector<BodySlot*>& MovingBodies();
  void FindMovingBodies(std::vector<BodySlot*>& out);
  // Bullet's time to sleep is one number for every body: bodies with their own move faster (or
  // slower) along it while they are still.
  void AdvanceSleepClocks(float dt);
  bool GatheringSpeed(BodySlot& body, float dt);
  // Settling debris (physics_step.cpp). Wake queues an unsettle: it may run inside a broadphase
  // query, which must not change the broadphase.
  void SettleStillDebris();
  void Unsettle(uint32_t slot);
  void RunQueuedUnsettles();
  void UnsettleStruckDebris(const std::vector<TouchingPair>& pairs);
  std::vector<uint32_t> toSettle;
  uint64_t stepsDone = 0;    // world steps begun, for the in-place watch's continuity
  uint64_t settlesDone = 0;  // pieces that have settled since the world was made
  // The bounds of the last pieces to settle, by their count (settle number % kRecentSettles).
  static constexpr uint64_t kRecentSettles = 256;
  struct SettledBounds {
    btVector3 min{0, 0, 0}, max{0, 0, 0};
  };
  SettledBounds recentSettles[kRecentSettles];
  std::vector<uint32_t> toUnsettle;
  std::vector<uint32_t> unsettling;     // the queue being run by RunQueuedUnsettles
  std::vector<uint32_t> unsettleAbove;  // Unsettle's finds, a stack over its nested calls
  void PrepareStep();
  // One sweep per fast body and step for the solids and triggers on its way: it clamps the body at
  // the first solid and records the triggers crossed before it (sweptTriggerPairs).
  void SweepFastBodies();
  void SweepColliders(BodySlot& body, const btTransform& from, const btTransform& to,
                      FastSweepCallback& callback, const SweepCandidates& candidates);
  // Also notes the body's swept box when it has one collider.
  bool WayInsideOwnBounds(FastBody& fast, const btTransform& from, const btTransform& to);
  // The box a body's one collider sweeps around its way, turning included (SweepRay::SweptBox). It
  // depends on the collider's turns alone, and a bullet keeps its turn from step to step: the box
  // found for a body that did not turn is kept with that turn, and given again while the body keeps
  // it to the bit. Finding it anew was most of deciding how to sweep a bullet.
  std::pair<btVector3, btVector3> KeptSweptBox(uint32_t slot, const btConvexShape* shape,
                                               const btTransform& from, const btTransform& to);
  struct alignas(64) SweptBoxMemo {
    float turn[9];
    float min[3], max[3];
    bool kept = false;  // cleared when the body's shape is made again (ShapeRigidBody)
  };
  std::vector<SweptBoxMemo> sweptBoxMemos;  // by body slot, with room for every slot
  void GatherFastBodyPairs();
  void CheckSweepThroughPairs(BodySlot& body, const btTransform& now, const FastSweepCallback& start,
                              const SweepCandidates& candidates);
  void MeetAtTheSweptHit(BodySlot& body, const btCollisionObject* hit, const btVector3& normal);
  std::vector<FastBody> fastBodies;
  struct FastLookup {
    const btBroadphaseProxy* proxy = nullptr;
    int fast = -1;
  };
  std::vector<FastLookup> fastLookup;  // fast bodies by broadphase handle, open-addressed
  struct FastPairOwner {
    int fast;
    int pair;
    bool otherIsSecond;
  };
  std::vector<FastPairOwner> fastPairOwners;
  std::vector<btBroadphaseProxy*> fastPairs;
  std::vector<btBroadphaseProxy*> reBoundedProxies;  // fast bodies clamped this step into new bounds
  struct SweepCheck {
    bool on = false;
    std::vector<TouchingPair> byTrees, byPairs;
    PhysicsWorld::FastSweepCheck figures;
  } sweepCheck;
  void CollectTouchingPairs();
  // Brings the touching set up to date from the manifolds that changed and reports new pairs.
  void UpdateTouchingSet();
  // The same result from every point of every manifold (benchmarks and tests compare the two).
  void ScanEveryContactPoint(std::vector<TouchingPair>& known, std::vector<TouchingPair>& entered);
  void CheckContactBookkeeping();
  void DispatchNewPairs();
  void DispatchPairs(const std::vector<TouchingPair>& pairs);
  // Bullet's broadphase grows its tree of still objects one insert at a time, and after a level
  // load that tree is many times deeper than a balanced one: every ray and overlap walks it.
  // Once enough new objects have reached it, they are built into a balanced part of their own
  // beside the rest (StepWorld::GraftIntoStillTree); when they are most of it, or after
  // kMaxStillTreeGrafts such parts, the whole tree is rebuilt top-down.
  void KeepStillTreeBalanced();
  static constexpr int kMaxStillTreeGrafts = 8;
  // A body made still (added, settled, or switched on while held) in the world: its objects reach
  // the tree of still objects two broadphase passes later, if it is still then.
  void NoteStillArrival(uint32_t slot);
  struct TreeInserts {
    std::vector<BodyId> added;                // made still since the last step
    std::vector<BodyId> waiting;              // made still a step ago: they reach the tree in this step
    std::vector<BodyId> arrivedBodies;        // since the last graft or rebuild
    std::vector<btCollisionObject*> objects;  // their objects, for the graft
    int arrived = 0;                          // their objects that reached the tree
    int grafts = 0;                           // since the last rebuild
    int rebuilds = 0;
    uint64_t passes = 0;  // steps balanced so far
  } treeInserts;

  // Joints (physics_joints.cpp).
  JointSlot* FindJoint(JointId id);
  const JointSlot* FindJoint(JointId id) const;
  // Re-seats a body's joints after its rigid frame (centre of mass) or type changed.
  void RefreshJointsOf(uint32_t bodySlot);
  void RemoveJointsOf(uint32_t bodySlot);
  void RemoveAllJoints();

  glm::vec3 gravity;
  LayerTable layers;
  LogSink log;
  ContactListener* listener = nullptr;
  StepWatcher* watcher = nullptr;
  bool stepping = false;

  std::unique_ptr<btDefaultCollisionConfiguration> configuration;
  std::unique_ptr<ContactDispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<StepSolver> solver;
  std::unique_ptr<StepWorld> world;
  std::unique_ptr<LayerPairFilter> filter;
  btEmptyShape emptyShape;

  std::vector<BodySlot> bodies;
  std::vector<ColliderSlot> colliders;
  std::vector<uint32_t> freeBodies;
  std::vector<uint32_t> freeColliders;
  std::vector<uint32_t> bodiesWithForces;
  std::vector<JointSlot> joints;
  std::vector<uint32_t> freeJoints;

  std::vector<BodySlot*> movingScratch;
  std::vector<BodySlot*> stepMovers;  // the moving bodies of the step under way (PrepareStep)
  // Collider pairs touching now, sorted: a pair enters when a point of it reaches distance 0 and
  // stays while any manifold keeps a point of it.
  std::vector<KnownPair> touchingSet;
  std::vector<KnownPair> touchingSetScratch;
  std::vector<KnownPair> addedPairs;
  struct Candidate {
    TouchingPair pair;
    int manifold = -1;  // -1: a trigger crossed by a fast body's sweep
    int order = 0;      // read order, which equal pairs keep
  };
  std::vector<Candidate> candidates;       // points of the manifolds read this tick
  std::vector<TouchingPair> toRelease;     // holds ending this tick
  std::vector<TouchingPair> oneTickHolds;  // pairs held by sweeps and mixed manifolds, until next tick
  uint32_t colliderMapVersion = 1;
  uint32_t switchedOffVersion = 1;  // counts bodies switched off
  // A body whose points name their collider by compound child index.
  bool NamesChildByIndex(const btCollisionObject* object) const;
  std::vector<uint32_t> sortedChildrenBefore;
  std::vector<TouchingPair> newPairs;
  std::vector<TouchingPair> spareNewPairs;  // newPairs' room while its pairs are dispatched
  struct BookkeepingCheck {
    bool on = false;
    std::vector<TouchingPair> known;  // the full scan's own touching set
    std::vector<TouchingPair> entered;
    std::vector<TouchingPair> scratch;
    PhysicsWorld::ContactBookkeepingCheck figures;
  } bookkeepingCheck;
  std::vector<TouchingPair> sweptTriggerPairs;
};

inline btVector3 ToBt(glm::vec3 v) {
  return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(glm::quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

}  // namespace gf::engine
