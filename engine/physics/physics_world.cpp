#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <string>

#include "engine/physics/bullet_memory.h"
#include "engine/physics/explosion.h"
#include "engine/physics/physics_log.h"
#include "engine/physics/physics_world_impl.h"

namespace gf::engine {
namespace {

constexpr float kDegToRad = 0.01745329251994329577f;
constexpr float kMinBoxExtent = 1e-3f;  // a flat mesh's bounds still make a (very thin) box
const std::vector<ColliderId> kNoColliders;

// Generation 0 never names a live slot, so skip it when the counter wraps.
uint32_t NextGeneration(uint32_t generation) {
  return generation + 1 == 0 ? 1 : generation + 1;
}

// Frees a collider slot; handles to it read as dead from now on.
void RetireCollider(ColliderSlot& slot) {
  const uint32_t next = NextGeneration(slot.generation);
  slot = ColliderSlot{};
  slot.generation = next;
}

bool IsIdentity(const btQuaternion& q) {
  return std::abs(std::abs(q.w()) - 1.f) < 1e-6f;
}

// Bullet keeps a box's margin inside its extents; a thin box needs a small margin or its inner
// dimensions go negative and it stands out past its size. (minAxis() is the thinnest axis's index.)
void FitBoxMargin(btBoxShape& box, const btVector3& half) {
  box.setMargin(std::min(0.04f, 0.25f * half[half.minAxis()]));
}

std::string Describe(const ColliderDef& def) {
  switch (def.shape) {
    case ShapeKind::Box:
      return "box collider";
    case ShapeKind::Sphere:
      return "sphere collider";
    case ShapeKind::ConvexHull:
      return "convex hull collider";
    case ShapeKind::TriangleMesh:
      return "triangle mesh collider";
  }
  return "collider";
}

// A few corners, each listed once (a building's piece): the hull of the points is the shape Bullet
// collides with whichever they are, and computing which of them are its corners is most of what
// making a piece's collider costs; a support search over a few inner points costs less. A mesh
// that lists corners once per face (as modelling tools write them) or has many gets its hull.
bool FewUniqueCorners(const std::vector<glm::vec3>& points) {
  constexpr size_t kFew = 64;
  if (points.size() > kFew) return false;
  for (size_t i = 1; i < points.size(); ++i)
    if (std::find(points.begin(), points.begin() + i, points[i]) != points.begin() + i) return false;
  return true;
}

// Builds the collider's Bullet shape, centred, and its frame in the body. False (with `error`) for
// a definition Bullet cannot use.
bool BuildShape(ColliderSlot& slot, std::string& error) {
  const ColliderDef& def = slot.def;
  btVector3 shapeCentre(0, 0, 0);
  slot.mesh.reset();
  switch (def.shape) {
    case ShapeKind::Box: {
      if (def.size.x < 0.f || def.size.y < 0.f || def.size.z < 0.f) {
        error = "box size must not be negative";
        return false;
      }
      const btVector3 half = ToBt(glm::max(def.size, glm::vec3(kMinBoxExtent)) * 0.5f);
      auto box = std::make_unique<btBoxShape>(half);
      FitBoxMargin(*box, half);
      slot.shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere:
      if (!(def.radius > 0.f)) {
        error = "sphere radius must be positive";
        return false;
      }
      slot.shape = std::make_unique<btSphereShape>(def.radius);
      break;
    case ShapeKind::ConvexHull: {
      if (def.points.size() < 3) {
        error = "convex hull needs at least 3 points, got " + std::to_string(def.points.size());
        return false;
      }
      glm::vec3 lo = def.points[0], hi = def.points[0];
      for (glm::vec3 p : def.points) lo = glm::min(lo, p), hi = glm::max(hi, p);
      const glm::vec3 extent = hi - lo;
      const int flatAxes = (extent.x < 1e-5f) + (extent.y < 1e-5f) + (extent.z < 1e-5f);
      if (flatAxes >= 2) {
        error = "convex hull points lie on a line or a point";
        return false;
      }
      const glm::vec3 centre = (lo + hi) * 0.5f;
      auto hull = std::make_unique<btConvexHullShape>();
      for (glm::vec3 p : def.points) hull->addPoint(ToBt(p - centre), false);
      hull->recalcLocalAabb();
      if (!FewUniqueCorners(def.points)) hull->optimizeConvexHull();
      // Hull margins grow the shape outwards: keep them small against small pieces.
      hull->setMargin(std::min(0.01f, 0.1f * std::max(extent.x, std::max(extent.y, extent.z))));
      slot.shape = std::move(hull);
      shapeCentre = ToBt(centre);
      break;
    }
    case ShapeKind::TriangleMesh: {
      if (def.indices.empty() || def.indices.size() % 3 != 0) {
        error = "triangle mesh needs indices in threes, got " + std::to_string(def.indices.size());
        return false;
      }
      for (uint32_t index : def.indices) {
        if (index >= def.points.size()) {
          error = "triangle mesh index " + std::to_string(index) + " is past its " +
                  std::to_string(def.points.size()) + " points";
          return false;
        }
      }
      slot.mesh = std::make_unique<btTriangleMesh>();
      for (size_t i = 0; i < def.indices.size(); i += 3) {
        slot.mesh->addTriangle(ToBt(def.points[def.indices[i]]), ToBt(def.points[def.indices[i + 1]]),
                               ToBt(def.points[def.indices[i + 2]]), false);
      }
      slot.shape = std::make_unique<btBvhTriangleMeshShape>(slot.mesh.get(), true);
      break;
    }
  }
  const btQuaternion rotation = ToBt(glm::normalize(def.rotation));
  slot.localFrame = btTransform(rotation, ToBt(def.center) + quatRotate(rotation, shapeCentre));
  return true;
}

// Colliders that live in the rigid body's own shape; the rest get objects of their own.
bool IsCompoundMember(const BodySlot& body, const ColliderSlot& collider) {
  return body.type != BodyType::Static && collider.def.enabled && !collider.def.trigger &&
         collider.def.shape != ShapeKind::TriangleMesh;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Broadphase filter: decides which Bullet objects may ever pair.

class LayerPairFilter : public btOverlapFilterCallback {
 public:
  explicit LayerPairFilter(const PhysicsWorld::Impl& impl) : impl_(impl) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // Engine work inside Bullet's broadphase, which a bare world does with the proxies' own masks:
    // marked for the watcher on one call in kSampledEvery, like the near callback's deciding.
    if (!impl_.watcher || ++calls_ % StepWatcher::kSampledEvery != 0) return impl_.ShouldPair(a, b);
    impl_.watcher->OnSampledEngineWorkBegin();
    const bool pair = impl_.ShouldPair(a, b);
    impl_.watcher->OnSampledEngineWorkEnd();
    return pair;
  }

 private:
  const PhysicsWorld::Impl& impl_;
  mutable uint32_t calls_ = 0;
};

PhysicsWorld::Impl::Impl(const PhysicsWorldDef& def)
    : gravity(def.gravity), layers(def.layers), log(def.log) {
  KeepBulletBlocks();
  configuration = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher = std::make_unique<ContactDispatcher>(configuration.get());
  broadphase = std::make_unique<btDbvtBroadphase>();
  solver = std::make_unique<StepSolver>();
  world = std::make_unique<StepWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get());
  world->setGravity(ToBt(gravity));
  // Static objects are re-bounded only when moved (SetPose does it), not every step.
  world->setForceUpdateAllAabbs(false);
  // Pairs in the order of their objects, not the order the broadphase tree happened to find them
  // in: a query during a frame updates bounds at other moments than the step would, and the same
  // game must play out the same (recordings replay to the same state).
  world->getDispatchInfo().m_deterministicOverlappingPairs = true;
  filter = std::make_unique<LayerPairFilter>(*this);
  world->getPairCache()->setOverlapFilterCallback(filter.get());
}

PhysicsWorld::Impl::~Impl() {
  RemoveAllJoints();  // constraints hold pointers to the bodies
  for (BodySlot& body : bodies)
    if (body.alive) RemoveFromWorld(body);
}

BodySlot* PhysicsWorld::Impl::FindBody(BodyId id) {
  if (!id.IsValid() || id.index >= bodies.size()) return nullptr;
  BodySlot& slot = bodies[id.index];
  return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}
const BodySlot* PhysicsWorld::Impl::FindBody(BodyId id) const {
  return const_cast<Impl*>(this)->FindBody(id);
}
ColliderSlot* PhysicsWorld::Impl::FindCollider(ColliderId id) {
  if (!id.IsValid() || id.index >= colliders.size()) return nullptr;
  ColliderSlot& slot = colliders[id.index];
  return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}
const ColliderSlot* PhysicsWorld::Impl::FindCollider(ColliderId id) const {
  return const_cast<Impl*>(this)->FindCollider(id);
}

bool PhysicsWorld::Impl::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
  const int bodyA = a->getUserIndex(), bodyB = b->getUserIndex();
  if (bodyA < 0 || bodyB < 0) return true;  // a query's own object
  if (bodyA == bodyB) return false;         // a body never meets itself
  const int roleA = a->getUserIndex3(), roleB = b->getUserIndex3();
  if ((roleA | roleB) & (ObjectRole::NoSolid | ObjectRole::Disabled)) return false;
  const bool triggerA = roleA & ObjectRole::Trigger, triggerB = roleB & ObjectRole::Trigger;
  if (triggerA && triggerB) return false;
  const BodySlot& A = bodies[bodyA];
  const BodySlot& B = bodies[bodyB];
  if (!layers.Collides(A.layer, B.layer)) return false;
  if ((triggerA || triggerB) && A.family != 0 && A.family == B.family) return false;
  if (A.IsMover() || B.IsMover()) return true;
  // Neither moves by itself (static, held or kinematic): only a kinematic body meeting a trigger (or
  // a kinematic trigger) counts. Held pieces of a building never pair with each other.
  return (triggerA || triggerB) && (A.type == BodyType::Kinematic || B.type == BodyType::Kinematic);
}

ColliderId PhysicsWorld::Impl::ResolveCollider(const btCollisionObject* object, int childIndex) const {
  const int bodySlot = object->getUserIndex();
  if (bodySlot < 0) return {};
  const int colliderSlot = object->getUserIndex2();
  if (colliderSlot >= 0) return ColliderIdOf(static_cast<uint32_t>(colliderSlot));
  const BodySlot& body = bodies[bodySlot];
  if (body.compoundChildren.empty()) return {};
  const bool useChild =
      body.compound && childIndex >= 0 && childIndex < static_cast<int>(body.compoundChildren.size());
  return ColliderIdOf(body.compoundChildren[useChild ? childIndex : 0]);
}

btTransform PhysicsWorld::Impl::BodyFrame(const BodySlot& body) const {
  if (!body.rigid) return body.staticPose;
  if (body.centreOfMassLocal.isZero()) return body.rigid->getWorldTransform();  // the same, sooner
  btTransform frame = body.rigid->getWorldTransform();
  frame.setOrigin(frame.getOrigin() - quatRotate(frame.getRotation(), body.centreOfMassLocal));
  return frame;
}

void PhysicsWorld::Impl::SetBodyFrame(BodySlot& body, const btTransform& frame) {
  if (body.rigid) {
    btTransform rigidFrame = frame;
    rigidFrame.setOrigin(frame.getOrigin() + quatRotate(frame.getRotation(), body.centreOfMassLocal));
    body.rigid->setWorldTransform(rigidFrame);
    // A kinematic body keeps its last interpolation frame, so Bullet reads the move as its velocity
    // over the next step and pushes what it meets accordingly.
    // (A body that is off makes no such move: it comes back where it was put.)
    if (body.type != BodyType::Kinematic || !body.rigid->isInWorld() || !body.enabled)
      body.rigid->setInterpolationWorldTransform(rigidFrame);
    if (body.type == BodyType::Kinematic) world->NoteKinematicMoved(*body.rigid);
    if (body.rigid->getBroadphaseHandle()) world->updateSingleAabb(body.rigid.get());
  } else {
    body.staticPose = frame;
  }
  for (ColliderId id : body.colliders) {
    ColliderSlot& collider = colliders[id.index];
    if (!collider.attached) continue;
    collider.attached->setWorldTransform(frame * collider.localFrame);
    collider.attached->setInterpolationWorldTransform(frame * collider.localFrame);
    if (collider.attached->getBroadphaseHandle()) world->updateSingleAabb(collider.attached.get());
  }
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& body) {
  if (body.rigid && body.rigid->isInWorld()) world->RemoveObject(*body.rigid);
  for (ColliderId id : body.colliders) {
    ColliderSlot& collider = colliders[id.index];
    if (collider.attached && collider.attached->getBroadphaseHandle())
      world->RemoveObject(*collider.attached);
  }
}

void PhysicsWorld::Impl::Wake(BodySlot& body) {
  if (!body.enabled) return;  // switched off: it wakes on its own when switched on
  if (body.settled && !body.unsettleQueued) {
    body.unsettleQueued = true;
    toUnsettle.push_back(static_cast<uint32_t>(&body - bodies.data()));
  }
  if (body.rigid && body.IsMover()) body.rigid->activate(true);
}

void PhysicsWorld::Impl::WakeAround(const btVector3& min, const btVector3& max) {
  struct WakeCallback : btBroadphaseAabbCallback {
    Impl* impl;
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const int slot = object->getUserIndex();
      if (slot >= 0 && impl->bodies[slot].alive) impl->Wake(impl->bodies[slot]);
      return true;
    }
  } callback;
  callback.impl = this;
  const btVector3 margin(0.05f, 0.05f, 0.05f);
  broadphase->aabbTest(min - margin, max + margin, callback);
}

bool PhysicsWorld::Impl::BodyBounds(const BodySlot& body, btVector3& min, btVector3& max) const {
  bool any = false;
  const auto grow = [&](const btVector3& lo, const btVector3& hi) {
    if (!any) min = lo, max = hi;
    min.setMin(lo);
    max.setMax(hi);
    any = true;
  };
  btVector3 lo, hi;
  if (body.rigid && body.rigid->getBroadphaseHandle()) {
    body.rigid->getAabb(lo, hi);
    grow(lo, hi);
  }
  for (ColliderId id : body.colliders) {
    const ColliderSlot& collider = colliders[id.index];
    if (!collider.attached || !collider.attached->getBroadphaseHandle()) continue;
    collider.attached->getCollisionShape()->getAabb(collider.attached->getWorldTransform(), lo, hi);
    grow(lo, hi);
  }
  return any;
}

// A body moved by code wakes what it leaves and what it meets once, at the next step, from the
// pose it had at the last step to the one it has then: however many times code placed it in
// between, and whenever a query brought those moves into the world, the same bodies wake.
void PhysicsWorld::Impl::NotePosed(uint32_t slot) {
  BodySlot& body = bodies[slot];
  if (body.posedSinceStep) return;
  body.posedSinceStep = true;
  PosedBody posed{.body = BodyIdOf(slot)};
  // A moving dynamic body takes along what rests on it by itself; a still one leaves it behind,
  // unless it is all triggers, which hold nothing up.
  posed.leftBehind = body.IsStill() && HoldsThingsUp(body) && BodyBounds(body, posed.min, posed.max);
  posedBodies.push_back(posed);
}

bool PhysicsWorld::Impl::HoldsThingsUp(const BodySlot& body) const {
  for (ColliderId id : body.colliders) {
    const ColliderDef& def = colliders[id.index].def;
    if (def.enabled && !def.trigger) return true;
  }
  return false;
}

void PhysicsWorld::Impl::WakeAroundPosedBodies() {
  for (const PosedBody& posed : posedBodies) {
    BodySlot* body = FindBody(posed.body);
    if (!body) continue;
    body->posedSinceStep = false;
    if (posed.leftBehind) WakeAround(posed.min, posed.max);
    // Placed by code, a body is awake (SetPose wakes it) unless it is still.
    if (body->type == BodyType::Kinematic || (body->IsMover() && body->rigid->isActive()))
      WakeAroundMovedBody(*body);
    else
      WakeAroundBody(*body);
  }
  posedBodies.clear();
}

// A guard's bones follow its animation and move a little every step, and a guard turning writes
// its body's rotation. What such a moving body can wake is settled debris (fixed to Bullet, it
// never pairs with moving kinematic things nor joins a moving body's island) and sleeping bodies;
// Bullet itself keeps awake whatever shares a pair with a kinematic body that moves or an island
// with an awake one. So it wakes everything in its bounds grown by a margin, once, and queries
// again only when it leaves that region or a piece has settled in it since: until then nothing
// asleep lies in it.
void PhysicsWorld::Impl::WakeAroundMovedBody(BodySlot& body) {
  constexpr float kMargin = 0.15f;
  btVector3 min, max;
  if (!body.enabled || !BodyBounds(body, min, max)) return;
  if (body.hasWokeRegion && body.wokeAtSettles != settlesDone && !SettledInRegionSince(body))
    body.wokeAtSettles = settlesDone;
  if (body.hasWokeRegion && body.wokeAtSettles == settlesDone) {
    const bool inside = body.wokeMin.x() <= min.x() && body.wokeMin.y() <= min.y() &&
                        body.wokeMin.z() <= min.z() && max.x() <= body.wokeMax.x() &&
                        max.y() <= body.wokeMax.y() && max.z() <= body.wokeMax.z();
    if (inside) return;
  }
  const btVector3 margin(kMargin, kMargin, kMargin);
  WakeAround(min - margin, max + margin);
  body.hasWokeRegion = true;
  body.wokeMin = min - margin;
  body.wokeMax = max + margin;
  body.wokeAtSettles = settlesDone;
}

// Whether a piece settled in the body's woken region since it woke it (or too many settled since
// to tell).
bool PhysicsWorld::Impl::SettledInRegionSince(const BodySlot& body) const {
  if (settlesDone - body.wokeAtSettles > kRecentSettles) return true;
  for (uint64_t n = body.wokeAtSettles; n < settlesDone; ++n) {
    const SettledBounds& piece = recentSettles[n % kRecentSettles];
    if (piece.min.x() <= body.wokeMax.x() && piece.max.x() >= body.wokeMin.x() &&
        piece.min.y() <= body.wokeMax.y() && piece.max.y() >= body.wokeMin.y() &&
        piece.min.z() <= body.wokeMax.z() && piece.max.z() >= body.wokeMin.z())
      return true;
  }
  return false;
}

// Something that disappears or changes may have held sleeping bodies up: wake what touches it.
void PhysicsWorld::Impl::WakeAroundBody(BodySlot& body) {
  body.hasWokeRegion = false;
  if (!body.enabled) return;  // nothing rests on a body that is off
  btVector3 min, max;
  if (body.rigid && body.rigid->getBroadphaseHandle()) {
    body.rigid->getAabb(min, max);
    WakeAround(min, max);
  }
  for (ColliderId id : body.colliders) {
    const ColliderSlot& collider = colliders[id.index];
    if (!collider.attached || !collider.attached->getBroadphaseHandle()) continue;
    collider.attached->getCollisionShape()->getAabb(collider.attached->getWorldTransform(), min, max);
    WakeAround(min, max);
  }
}

void PhysicsWorld::Impl::ApplyMotionSettings(BodySlot& body) {
  btRigidBody& rigid = *body.rigid;
  if (body.type == BodyType::Kinematic) world->NoteKinematicMoved(rigid);  // its velocity is refactored
  const auto axis = [&](uint8_t flag) { return (body.freeze & flag) ? 0.f : 1.f; };
  rigid.setLinearFactor(btVector3(axis(Freeze::PositionX), axis(Freeze::PositionY), axis(Freeze::PositionZ)));
  rigid.setAngularFactor(
      btVector3(axis(Freeze::RotationX), axis(Freeze::RotationY), axis(Freeze::RotationZ)));
  rigid.setLinearVelocity(rigid.getLinearVelocity() * rigid.getLinearFactor());
  rigid.setAngularVelocity(rigid.getAngularVelocity() * rigid.getAngularFactor());
  rigid.setDamping(body.linearDamping, body.angularDamping);
  rigid.setSleepingThresholds(body.sleep.speed, body.sleep.spinDeg * kDegToRad);
  if (body.gravity) {
    rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(ToBt(gravity));
  } else {
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(btVector3(0, 0, 0));
  }
}

// Rebuilding a body runs in phases, so changes that need only some of them (a material, a layer)
// skip the rest: sort the colliders, shape the rigid body, give it its type, its surface, set up the
// attached objects, and add everything back to the world at the body's frame.
void PhysicsWorld::Impl::MakeRoomForBodies() {
  const size_t room = bodies.capacity();
  if (sweptBoxMemos.size() < room) sweptBoxMemos.resize(room);
  if (stepMovers.capacity() >= room) return;
  for (std::vector<BodySlot*>* list : {&stepMovers, &movingScratch}) list->reserve(room);
  // Each body is queued once (its settled / unsettleQueued / posedSinceStep flags), and the
  // unsettle stack finds each settled body once (it is unsettled as it is found).
  for (std::vector<uint32_t>* list :
       {&toSettle, &bodiesWithForces, &freeBodies, &toUnsettle, &unsettling, &unsettleAbove})
    list->reserve(room);
  posedBodies.reserve(room);
  // The still tree's arrivals: each body once a step (stillNotedAtPass).
  for (std::vector<BodyId>* list : {&treeInserts.added, &treeInserts.waiting, &treeInserts.arrivedBodies})
    list->reserve(room);
  treeInserts.objects.reserve(2 * room);
  world->MakeRoomForBodies(room);

  // Contacts have no bound known at load, so their lists get room for a busy level's most, measured
  // on the tenth level over a minute of fire (touching pairs and contact points about half the
  // bodies, fast bodies' pairs under half, a few hundred fast bodies): room for them all at once,
  // instead of growing to a new most in play. A play past it still works; the list then grows.
  const size_t pairs = room;
  for (std::vector<KnownPair>* list : {&touchingSet, &touchingSetScratch}) list->reserve(pairs);
  candidates.reserve(pairs);
  for (std::vector<TouchingPair>* list :
       {&toRelease, &oneTickHolds, &newPairs, &spareNewPairs, &dispatcher->releasedHolds})
    list->reserve(pairs / 2);
  addedPairs.reserve(pairs / 2);
  // Fast bodies are the moving ones (bullets, falling debris); their lookup table is kept at most
  // an eighth full (GatherFastBodyPairs).
  fastBodies.reserve(room / 2);
  fastLookup.reserve(std::bit_ceil(8 * (room / 2)));
  fastPairOwners.reserve(room);
  fastPairs.reserve(room);
  reBoundedProxies.reserve(room / 8);
  sweptTriggerPairs.reserve(room / 8);
}

// Bullet's own lists get their room at the first step after the level's bodies are made (and again
// if more are made): Bullet's allocator keeps the blocks a list leaves behind as it grows, so room
// made at every new body would keep each smaller block too.
void PhysicsWorld::Impl::MakeBulletRoom() {
  const size_t room = bodies.capacity();
  if (bulletRoom >= room) return;
  bulletRoom = room;
  // Manifolds: a little over one a body at the busiest (see MakeRoomForBodies).
  dispatcher->MakeRoom(static_cast<int>(2 * room));
  world->MakeRoomForManifolds(static_cast<int>(2 * room));
  // Islands: one entry an object (a body, and its colliders that are objects of their own).
  world->getSimulationIslandManager()->getUnionFind().allocate(static_cast<int>(2 * room));
  // The solver: every body in one island at most; contact points as the touching pairs.
  solver->MakeRoom(static_cast<int>(room), static_cast<int>(room));
  // The broadphase's pairs: about one a body at the busiest, measured on the tenth level over a
  // minute of fire (a pile of debris holds several pairs a piece, the building's held pieces
  // none), so room for two a body is a high mark with margin. A play past it still works; the
  // pair cache then grows as before.
  const int pairs = static_cast<int>(2 * room);
  world->MakeRoomForPairs(pairs);
  dispatcher->MakeRoomForSortedPairs(world->getPairCache()->getOverlappingPairArray().capacity());
  // A parked object's leaf is out of the broadphase's trees, and its tree nodes went back to the
  // kept blocks, where the rest of the load took them up. A part breaking open brings hundreds of
  // leaves back at once, each with a leaf node and a parent: past the most the trees ever held.
  KeepBulletBlocksFor(sizeof(btDbvtNode), 2 * static_cast<size_t>(world->ParkedObjects()));
}

void PhysicsWorld::Impl::MakeRoomForJoints() {
  const size_t room = joints.capacity();
  freeJoints.reserve(room);
  solver->MakeRoomForJoints(static_cast<int>(room));
}

void PhysicsWorld::Impl::RebuildBody(uint32_t slot) {
  BodySlot& body = bodies[slot];
  WakeAroundBody(body);
  const btTransform frame = BodyFrame(body);
  RemoveFromWorld(body);
  SortColliders(body);
  if (body.rigid) {
    ShapeRigidBody(body);
    ApplyBodyType(body);
  }
  ConfigureAttached(body, slot);
  ApplySurface(body);
  AddToWorld(body, slot, frame);
  WakeAroundBody(body);
}

// Pairs are filtered when objects enter the broadphase: a body whose layer or type changed goes out
// and back in, keeping its shape.
void PhysicsWorld::Impl::RefilterBody(uint32_t slot) {
  BodySlot& body = bodies[slot];
  WakeAroundBody(body);
  const btTransform frame = BodyFrame(body);
  RemoveFromWorld(body);
  AddToWorld(body, slot, frame);
  WakeAroundBody(body);
}

void PhysicsWorld::Impl::RetypeBody(uint32_t slot) {
  BodySlot& body = bodies[slot];
  WakeAroundBody(body);
  SwitchMotion(body, slot);
  WakeAroundBody(body);
}

void PhysicsWorld::Impl::SwitchMotion(BodySlot& body, uint32_t slot) {
  if (!body.rigid || !body.rigid->isInWorld()) {
    const btTransform frame = BodyFrame(body);
    RemoveFromWorld(body);
    ApplyBodyType(body);
    ConfigureAttached(body, slot);
    AddToWorld(body, slot, frame);
    return;
  }
  btRigidBody& rigid = *body.rigid;
  // Which pairs may exist depends on the motion (held pieces never pair with each other).
  ForEachObjectInWorld(body, [&](btCollisionObject& object) { DropPairsOf(object); });
  const bool wasMoving = !rigid.isStaticObject();
  ApplyBodyType(body);
  ConfigureAttached(body, slot);
  if (const bool moving = !rigid.isStaticObject(); moving != wasMoving) world->SetMoving(rigid, moving);
  ApplyMotionSettings(body);
  RefreshJointsOf(slot);
  if (!body.enabled) ApplyEnabledState(body);
  PlaceInStepLists(body);
  if (body.IsStill()) NoteStillArrival(slot);
  LookForPairsAgain(body);
}

// The broadphase looks for pairs only where bounds change: make it look where the body stands.
void PhysicsWorld::Impl::LookForPairsAgain(BodySlot& body) {
  ForEachObjectInWorld(body, [&](btCollisionObject& object) { world->LookForPairs(object); });
}

void PhysicsWorld::Impl::SortColliders(BodySlot& body) {
  // Copied, not swapped: each body keeps its own list's room (a bullet made kinematic and dynamic
  // again at every hit sorts its collider each time).
  sortedChildrenBefore.assign(body.compoundChildren.begin(), body.compoundChildren.end());
  body.compoundChildren.clear();
  // Room for every collider it carries, those off too: one switched on later is listed in place.
  body.compoundChildren.reserve(body.colliders.size());
  body.hasAttached = false;
  for (ColliderId id : body.colliders) {
    ColliderSlot& collider = colliders[id.index];
    if (IsCompoundMember(body, collider)) {
      body.compoundChildren.push_back(id.index);
      collider.attached.reset();
    } else if (collider.def.enabled) {
      if (!collider.attached) collider.attached = std::make_unique<StepObject>();
      body.hasAttached = true;
    } else {
      collider.attached.reset();
    }
  }
  // Manifolds name a body's solids by compound child index: read them all again if that changed.
  if (body.compoundChildren != sortedChildrenBefore) ++colliderMapVersion;
}

void PhysicsWorld::Impl::ShapeRigidBody(BodySlot& body) {
  btRigidBody& rigid = *body.rigid;
  sweptBoxMemos[&body - bodies.data()].kept = false;
  // Centre of mass: middle of the solid colliders' bounds, in the body frame.
  body.centreOfMassLocal = btVector3(0, 0, 0);
  if (!body.compoundChildren.empty()) {
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (uint32_t child : body.compoundChildren) {
      btVector3 min, max;
      colliders[child].shape->getAabb(colliders[child].localFrame, min, max);
      lo.setMin(min);
      hi.setMax(max);
    }
    body.centreOfMassLocal = (lo + hi) * 0.5f;
  }
  btCollisionShape* shape = &emptyShape;
  body.compound.reset();
  if (body.compoundChildren.size() == 1 &&
      IsIdentity(colliders[body.compoundChildren[0]].localFrame.getRotation())) {
    shape = colliders[body.compoundChildren[0]].shape.get();
  } else if (!body.compoundChildren.empty()) {
    body.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(body.compoundChildren.size()));
    for (uint32_t child : body.compoundChildren) {
      btTransform childFrame = colliders[child].localFrame;
      childFrame.setOrigin(childFrame.getOrigin() - body.centreOfMassLocal);
      body.compound->addChildShape(childFrame, colliders[child].shape.get());
    }
    shape = body.compound.get();
  }
  rigid.setCollisionShape(shape);
  rigid.setUserIndex3((body.compoundChildren.empty() ? ObjectRole::NoSolid : 0) | DisabledRole(body));

  // Continuous collision: a body moving more than its own half thickness in a step is swept
  // (physics_step.cpp). Bullet's own CCD is left off: it let a 200 units/s ball through a
  // 0.2-thick wall hit square on.
  body.sweepThreshold = 0.f;
  rigid.setCcdMotionThreshold(0.f);
  if (shape != &emptyShape) {
    btVector3 min, max;
    shape->getAabb(btTransform::getIdentity(), min, max);
    // minAxis() is the index of the thinnest axis, not its length.
    const btVector3 size = max - min;
    body.sweepThreshold = 0.5f * size[size.minAxis()];
  }
}

void PhysicsWorld::Impl::ApplyBodyType(BodySlot& body) {
  btRigidBody& rigid = *body.rigid;
  btCollisionShape* shape = rigid.getCollisionShape();
  int flags = rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (body.IsHeld()) {
    // Mass 0 makes it static to Bullet; it keeps its own mass for when it is freed.
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
    rigid.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
    rigid.setMassProps(0.f, btVector3(0, 0, 0));
    rigid.forceActivationState(ISLAND_SLEEPING);
  } else if (body.type == BodyType::Kinematic) {
    rigid.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    rigid.setMassProps(0.f, btVector3(0, 0, 0));
    rigid.setActivationState(DISABLE_DEACTIVATION);
  } else {
    rigid.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    if (shape != &emptyShape)
      shape->calculateLocalInertia(body.mass, inertia);
    else
      inertia = btVector3(1, 1, 1) * (0.4f * body.mass * 0.25f);  // a 0.5-radius ball
    rigid.setMassProps(body.mass, inertia);
    rigid.forceActivationState(ACTIVE_TAG);
    rigid.activate(true);
  }
  rigid.updateInertiaTensor();
}

// Friction and bounce: a rigid body takes its first solid collider's, attached objects their own.
void PhysicsWorld::Impl::ApplySurface(BodySlot& body) {
  if (body.rigid) {
    const PhysicsMaterial material =
        body.compoundChildren.empty() ? PhysicsMaterial{} : colliders[body.compoundChildren[0]].def.material;
    body.rigid->setFriction(material.friction);
    body.rigid->setRestitution(material.bounce);
  }
  for (ColliderId id : body.colliders) {
    ColliderSlot& collider = colliders[id.index];
    if (!collider.attached) continue;
    collider.attached->setFriction(collider.def.material.friction);
    collider.attached->setRestitution(collider.def.material.bounce);
  }
}

void PhysicsWorld::Impl::ConfigureAttached(BodySlot& body, uint32_t slot) {
  for (ColliderId id : body.colliders) {
    ColliderSlot& collider = colliders[id.index];
    if (!collider.attached) continue;
    btCollisionObject& object = *collider.attached;
    object.setCollisionShape(collider.shape.get());
    object.setUserIndex(static_cast<int>(slot));
    object.setUserIndex2(static_cast<int>(id.index));
    object.setUserIndex3((collider.def.trigger ? ObjectRole::Trigger : 0) | DisabledRole(body));
    int flags = collider.def.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (body.IsStill()) {
      // Asleep for good: Bullet neither re-bounds it every step nor runs it against other still
      // or sleeping things. SetBodyFrame re-bounds it when it is moved.
      flags |= btCollisionObject::CF_STATIC_OBJECT;
      object.forceActivationState(ISLAND_SLEEPING);
    } else {
      // Follows its body; kinematic so it never merges islands. Kinematic bodies keep theirs awake.
      flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
      object.forceActivationState(body.type == BodyType::Kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    }
    object.setCollisionFlags(flags);
  }
}

void PhysicsWorld::Impl::AddToWorld(BodySlot& body, uint32_t slot, const btTransform& frame) {
  // Only what stays still reaches the broadphase's tree of still objects: a released piece moves
  // in the other tree until it comes to rest (and is counted when it settles, as held).
  if (body.IsStill()) NoteStillArrival(slot);
  // A still body that is off (a hidden part's piece) is set aside and parked at once: it goes
  // into no tree of the broadphase at all.
  const bool parked = body.IsStill() && !body.enabled;
  if (body.rigid) {
    SetBodyFrame(body, frame);
    world->AddBody(*body.rigid, parked);
    ApplyMotionSettings(body);  // adding a body resets its gravity
    RefreshJointsOf(slot);
  } else {
    body.staticPose = frame;
  }
  for (ColliderId id : body.colliders) {
    ColliderSlot& collider = colliders[id.index];
    if (!collider.attached) continue;
    btCollisionObject& object = *collider.attached;
    object.setWorldTransform(frame * collider.localFrame);
    object.setInterpolationWorldTransform(frame * collider.localFrame);
    world->AddObject(object, parked);
  }
  if (!body.enabled) ApplyEnabledState(body);  // the type's activation state would start it up again
  PlaceInStepLists(body);
}

void PhysicsWorld::Impl::PlaceInStepLists(BodySlot& body) {
  const bool still = body.IsStill();
  const auto place = [&](btCollisionObject& object) {
    if (!object.getBroadphaseHandle()) return;
    if (still)
      world->SetAside(object);
    else if (!body.enabled)
      world->SetAsideLater(object);  // a pooled copy between uses
    else
      world->TakeBack(object);
  };
  if (body.rigid) place(*body.rigid);
  for (ColliderId id : body.colliders)
    if (btCollisionObject* object = colliders[id.index].attached.get()) place(*object);
}

// The broadphase forgets pairs lazily (when bounds part), and only the pairs of this object need to
// go: those with objects whose bounds meet its own. (Dropping every pair with an object is a walk
// over all pairs of the world, which a level full of resting debris makes costly.)
void PhysicsWorld::Impl::DropPairsOf(btCollisionObject& object) {
  auto* proxy = static_cast<btDbvtProxy*>(object.getBroadphaseHandle());
  if (!proxy || !proxy->leaf) return;
  struct DropCallback : btBroadphaseAabbCallback {
    btBroadphaseProxy* self = nullptr;
    btOverlappingPairCache* pairs = nullptr;
    btDispatcher* dispatcher = nullptr;
    bool process(const btBroadphaseProxy* other) override {
      if (other != self)
        pairs->removeOverlappingPair(self, const_cast<btBroadphaseProxy*>(other), dispatcher);
      return true;
    }
  } drop;
  drop.self = proxy;
  drop.pairs = world->getPairCache();
  drop.dispatcher = dispatcher.get();
  const btDbvtVolume bounds = proxy->leaf->volume;  // the volume pairs were found with
  broadphase->aabbTest(bounds.Mins(), bounds.Maxs(), drop);
}

// Bullet's side of on and off: a body that is off is out of the simulation and answers no contact
// (a stale pair the broadphase has not dropped yet reaches no solver); on again, each object gets
// back the state its type gives it.
void PhysicsWorld::Impl::ApplyEnabledState(BodySlot& body) {
  if (!body.enabled) ++switchedOffVersion;  // the step checks its kept manifolds' sides again
  const auto mark = [&](btCollisionObject& object, bool ownResponse) {
    const int role = object.getUserIndex3() & ~ObjectRole::Disabled;
    object.setUserIndex3(role | DisabledRole(body));
    int flags = object.getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!body.enabled || !ownResponse) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
  };
  if (body.rigid) {
    btRigidBody& rigid = *body.rigid;
    mark(rigid, true);
    if (!body.enabled) {
      rigid.setLinearVelocity(btVector3(0, 0, 0));
      rigid.setAngularVelocity(btVector3(0, 0, 0));
      rigid.clearForces();
      rigid.forceActivationState(DISABLE_SIMULATION);
    } else if (body.IsHeld()) {
      rigid.forceActivationState(ISLAND_SLEEPING);
    } else if (body.type == BodyType::Kinematic) {
      rigid.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      rigid.forceActivationState(ACTIVE_TAG);
      rigid.activate(true);
    }
  }
  for (ColliderId id : body.colliders) {
    ColliderSlot& collider = colliders[id.index];
    if (!collider.attached) continue;
    btCollisionObject& object = *collider.attached;
    mark(object, !collider.def.trigger);
    if (!body.enabled)
      object.forceActivationState(DISABLE_SIMULATION);
    else if (body.IsStill())
      object.forceActivationState(ISLAND_SLEEPING);
    else
      object.forceActivationState(body.type == BodyType::Kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  }
  PlaceInStepLists(body);
}

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(PhysicsWorldDef def) : impl_(std::make_unique<Impl>(def)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetContactListener(ContactListener* listener) {
  impl_->listener = listener;
}

void PhysicsWorld::SetNarrowphaseShortcuts(bool on) {
  impl_->dispatcher->shortcuts = on;
}

void PhysicsWorld::SetStepWatcher(StepWatcher* watcher) {
  impl_->watcher = watcher;
  impl_->dispatcher->watcher = watcher;
}
const LayerTable& PhysicsWorld::Layers() const {
  return impl_->layers;
}

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
  if (def.type == BodyType::Dynamic && !(def.mass > 0.f)) {
    LogPhysics(impl_->log, "dynamic body needs a positive mass, got " + std::to_string(def.mass));
    return {};
  }
  if (def.layer < 0 || def.layer >= kLayerCount) {
    LogPhysics(impl_->log, "body layer " + std::to_string(def.layer) + " is outside 0..31");
    return {};
  }
  uint32_t slot;
  if (!impl_->freeBodies.empty()) {
    slot = impl_->freeBodies.back();
    impl_->freeBodies.pop_back();
  } else {
    slot = static_cast<uint32_t>(impl_->bodies.size());
    impl_->bodies.emplace_back();
    impl_->MakeRoomForBodies();
  }
  BodySlot& body = impl_->bodies[slot];
  body.alive = true;
  body.type = def.type;
  body.mass = def.type == BodyType::Dynamic ? def.mass : std::max(def.mass, 0.f);
  body.gravity = def.gravity;
  body.freeze = def.freeze;
  body.layer = def.layer;
  body.userData = def.userData;
  body.linearDamping = def.linearDamping;
  body.angularDamping = def.angularDamping;
  body.sleep = def.sleep;
  body.family = def.family;
  body.settled = false;
  body.unsettleQueued = false;
  body.enabled = true;
  body.posedSinceStep = false;
  body.stillNotedAtPass = ~uint64_t{0};
  if (!(body.sleep.after > 0.f)) {
    LogPhysics(impl_->log, "body sleep time must be positive, got " + std::to_string(def.sleep.after) +
                               "; using " + std::to_string(SleepDef{}.after));
    body.sleep.after = SleepDef{}.after;
  }
  body.colliders.clear();
  body.compoundChildren.clear();
  body.compound.reset();
  body.pendingForce = btVector3(0, 0, 0);
  body.velocityBefore = btVector3(0, 0, 0);
  body.recentSpeed2 = body.lastSpeed2 = 0.f;
  body.centreOfMassLocal = btVector3(0, 0, 0);
  body.rigid.reset();
  const btTransform frame(ToBt(glm::normalize(def.rotation)), ToBt(def.position));
  body.staticPose = frame;
  if (def.type != BodyType::Static) {
    btRigidBody::btRigidBodyConstructionInfo info(body.mass, nullptr, &impl_->emptyShape);
    body.rigid = std::make_unique<StepRigidBody>(info);
    body.rigid->setUserIndex(static_cast<int>(slot));
    body.rigid->setUserIndex2(-1);
    body.rigid->setWorldTransform(frame);
  }
  impl_->RebuildBody(slot);
  const BodyId id = impl_->BodyIdOf(slot);
  SetVelocity(id, def.velocity);
  SetAngularVelocityDeg(id, def.angularVelocityDeg);
  return id;
}

void PhysicsWorld::RemoveBody(BodyId id) {
  BodySlot* body = impl_->FindBody(id);
  if (!body) return;
  impl_->WakeAroundBody(*body);
  impl_->RemoveJointsOf(id.index);
  impl_->RemoveFromWorld(*body);
  for (ColliderId collider : body->colliders) {
    ColliderSlot& slot = impl_->colliders[collider.index];
    RetireCollider(slot);
    impl_->freeColliders.push_back(collider.index);
  }
  body->colliders.clear();
  body->rigid.reset();
  body->compound.reset();
  body->alive = false;
  body->generation = NextGeneration(body->generation);
  impl_->freeBodies.push_back(id.index);
}

bool PhysicsWorld::IsAlive(BodyId id) const {
  return impl_->FindBody(id) != nullptr;
}

void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) {
  BodySlot* body = impl_->FindBody(id);
  if (!body || body->enabled == enabled) return;
  if (!enabled && HasJoints(id)) {
    LogPhysics(impl_->log, "a body held by joints cannot be switched off; remove it instead");
    return;
  }
  const auto eachObject = [&](auto&& fn) {
    if (body->rigid && body->rigid->getBroadphaseHandle()) fn(*body->rigid);
    for (ColliderId collider : body->colliders)
      if (btCollisionObject* object = impl_->colliders[collider.index].attached.get();
          object && object->getBroadphaseHandle())
        fn(*object);
  };
  if (!enabled) {
    impl_->WakeAroundBody(*body);  // what rested on it falls
    body->enabled = false;
    body->pendingForce = btVector3(0, 0, 0);
    impl_->ApplyEnabledState(*body);  // no pair is made with it from here on
    eachObject([&](btCollisionObject& object) { impl_->DropPairsOf(object); });
    return;
  }
  body->enabled = true;
  // It comes back as a body made afresh would: at rest, its sleep clock and impact speeds cleared.
  body->velocityBefore = btVector3(0, 0, 0);
  body->recentSpeed2 = body->lastSpeed2 = 0.f;
  if (body->rigid) body->rigid->setDeactivationTime(0.f);
  if (body->settled) {
    body->settled = false;
    impl_->RetypeBody(id.index);
  }
  impl_->ApplyEnabledState(*body);
  // The broadphase finds pairs only for objects whose bounds change: make it look again where the
  // body stands.
  eachObject([&](btCollisionObject& object) { impl_->world->LookForPairs(object); });
  // A still body's objects were out of the broadphase's trees while it was off.
  if (body->IsStill()) impl_->NoteStillArrival(id.index);
  impl_->WakeAroundBody(*body);
}

bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body && body->enabled;
}

BodyType PhysicsWorld::GetType(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body ? body->type : BodyType::Static;
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
  return GetType(id) == BodyType::Kinematic;
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
  BodySlot* body = impl_->FindBody(id);
  if (!body || body->type == BodyType::Static) return;
  const BodyType wanted = kinematic ? BodyType::Kinematic : BodyType::Dynamic;
  if (body->type == wanted) return;
  if (!kinematic) {
    for (ColliderId collider : body->colliders) {
      if (impl_->colliders[collider.index].def.shape == ShapeKind::TriangleMesh) {
        LogPhysics(impl_->log, "body stays kinematic: a triangle mesh collider cannot be dynamic");
        return;
      }
    }
    if (!(body->mass > 0.f)) body->mass = 1.f;
  }
  body->type = wanted;
  body->settled = false;
  impl_->RebuildBody(id.index);
  // Either way the body starts from rest: a kinematic body stops, and one made dynamic again was
  // held by its pose until now.
  body->rigid->setLinearVelocity(btVector3(0, 0, 0));
  body->rigid->setAngularVelocity(btVector3(0, 0, 0));
}

Pose PhysicsWorld::GetPose(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  if (!body) return {};
  const btTransform frame = impl_->BodyFrame(*body);
  return {ToGlm(frame.getOrigin()), ToGlm(frame.getRotation())};
}

void PhysicsWorld::SetPose(BodyId id, const Pose& pose) {
  BodySlot* body = impl_->FindBody(id);
  if (!body) return;
  if (!body->enabled) {  // it holds the pose, waking nothing, until it is switched on
    impl_->SetBodyFrame(*body, btTransform(ToBt(glm::normalize(pose.rotation)), ToBt(pose.position)));
    return;
  }
  impl_->NotePosed(id.index);
  impl_->SetBodyFrame(*body, btTransform(ToBt(glm::normalize(pose.rotation)), ToBt(pose.position)));
  impl_->Wake(*body);
}

glm::vec3 PhysicsWorld::GetVelocity(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body && body->rigid ? ToGlm(body->rigid->getLinearVelocity()) : glm::vec3(0.f);
}

void PhysicsWorld::SetVelocity(BodyId id, glm::vec3 velocity) {
  BodySlot* body = impl_->FindBody(id);
  if (body && body->settled) impl_->Unsettle(id.index);
  // Only moving dynamic bodies keep a velocity of their own; one that is off starts at rest.
  if (!body || !body->IsMover() || !body->enabled) return;
  body->rigid->setLinearVelocity(ToBt(velocity) * body->rigid->getLinearFactor());
  impl_->Wake(*body);
}

glm::vec3 PhysicsWorld::GetAngularVelocityDeg(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body && body->rigid ? ToGlm(body->rigid->getAngularVelocity()) / kDegToRad : glm::vec3(0.f);
}

void PhysicsWorld::SetAngularVelocityDeg(BodyId id, glm::vec3 degreesPerSecond) {
  BodySlot* body = impl_->FindBody(id);
  if (body && body->settled) impl_->Unsettle(id.index);
  if (!body || !body->IsMover() || !body->enabled) return;
  body->rigid->setAngularVelocity(ToBt(degreesPerSecond * kDegToRad) * body->rigid->getAngularFactor());
  impl_->Wake(*body);
}

float PhysicsWorld::GetMass(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body ? body->mass : 0.f;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
  BodySlot* body = impl_->FindBody(id);
  if (!body) return;
  if (!(mass > 0.f)) {
    LogPhysics(impl_->log, "body mass must be positive, got " + std::to_string(mass));
    return;
  }
  body->mass = mass;
  if (!body->IsMover()) return;  // a held body takes its mass when it is freed
  btVector3 inertia(1, 1, 1);
  btCollisionShape* shape = body->rigid->getCollisionShape();
  if (shape != &impl_->emptyShape) shape->calculateLocalInertia(mass, inertia);
  body->rigid->setMassProps(mass, inertia);
  body->rigid->updateInertiaTensor();
  impl_->ApplyMotionSettings(*body);  // setMassProps resets gravity
  impl_->Wake(*body);
}

bool PhysicsWorld::UsesGravity(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body && body->gravity;
}

void PhysicsWorld::SetGravity(BodyId id, bool gravity) {
  BodySlot* body = impl_->FindBody(id);
  if (!body) return;
  body->gravity = gravity;
  if (!body->rigid) return;
  impl_->ApplyMotionSettings(*body);
  impl_->Wake(*body);
}

uint8_t PhysicsWorld::GetFreeze(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body ? body->freeze : 0;
}

void PhysicsWorld::SetFreeze(BodyId id, uint8_t freezeFlags) {
  BodySlot* body = impl_->FindBody(id);
  if (!body) return;
  const bool wasHeld = body->IsHeld();
  body->freeze = freezeFlags & Freeze::All;
  body->settled = false;  // the game's say over its axes ends any settling
  if (!body->rigid) return;
  if (body->IsHeld() != wasHeld) {
    impl_->RetypeBody(id.index);  // a freed body falls from this step on; a held one stops now
    return;
  }
  impl_->ApplyMotionSettings(*body);
  impl_->Wake(*body);
}

void PhysicsWorld::SetFamily(BodyId id, uint32_t family) {
  BodySlot* body = impl_->FindBody(id);
  if (!body || body->family == family) return;
  body->family = family;
  // A body that is off has no pairs, and switched on the broadphase looks for them anew.
  if (!body->enabled || !body->rigid || !body->rigid->isInWorld()) {
    if (!body->rigid) impl_->RefilterBody(id.index);
    return;
  }
  impl_->ForEachObjectInWorld(*body, [&](btCollisionObject& object) { impl_->DropPairsOf(object); });
  impl_->LookForPairsAgain(*body);
}

int PhysicsWorld::GetLayer(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body ? body->layer : 0;
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
  BodySlot* body = impl_->FindBody(id);
  if (!body || body->layer == layer) return;
  if (layer < 0 || layer >= kLayerCount) {
    LogPhysics(impl_->log, "body layer " + std::to_string(layer) + " is outside 0..31");
    return;
  }
  body->layer = layer;
  impl_->RefilterBody(id.index);
}

void* PhysicsWorld::GetBodyUserData(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body ? body->userData : nullptr;
}

void PhysicsWorld::SetBodyUserData(BodyId id, void* userData) {
  if (BodySlot* body = impl_->FindBody(id)) body->userData = userData;
}

glm::vec3 PhysicsWorld::GetCentreOfMass(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  if (!body) return glm::vec3(0.f);
  return body->rigid ? ToGlm(body->rigid->getWorldTransform().getOrigin())
                     : ToGlm(body->staticPose.getOrigin());
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body && body->rigid && !body->rigid->isActive();
}

void PhysicsWorld::WakeUp(BodyId id) {
  if (BodySlot* body = impl_->FindBody(id)) impl_->Wake(*body);
}

SleepDef PhysicsWorld::GetSleep(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body ? body->sleep : SleepDef{};
}

void PhysicsWorld::SetSleep(BodyId id, const SleepDef& sleep) {
  BodySlot* body = impl_->FindBody(id);
  if (!body) return;
  if (!(sleep.after > 0.f) || sleep.speed < 0.f || sleep.spinDeg < 0.f) {
    LogPhysics(impl_->log, "sleep settings need a positive time and speeds of at least 0, got after " +
                               std::to_string(sleep.after));
    return;
  }
  body->sleep = sleep;
  if (body->rigid) impl_->ApplyMotionSettings(*body);
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
  BodySlot* body = impl_->FindBody(id);
  if (!body) return;
  body->linearDamping = std::clamp(linear, 0.f, 1.f);
  body->angularDamping = std::clamp(angular, 0.f, 1.f);
  if (body->rigid) impl_->ApplyMotionSettings(*body);
}

glm::vec3 PhysicsWorld::GetVelocityBeforeStep(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body && body->rigid ? ToGlm(body->velocityBefore) : glm::vec3(0.f);
}

void PhysicsWorld::SetContactBookkeepingCheck(bool on) {
  auto& check = impl_->bookkeepingCheck;
  check.on = on;
  check.figures = {};
  check.known.clear();
  // The full read starts from what the step knows now.
  for (const KnownPair& pair : impl_->touchingSet) check.known.push_back({.a = pair.a, .b = pair.b});
}

void PhysicsWorld::SetFastSweepCheck(bool on) {
  impl_->sweepCheck.on = on;
  impl_->sweepCheck.figures = {};
}

PhysicsWorld::FastSweepCheck PhysicsWorld::GetFastSweepCheck() const {
  return impl_->sweepCheck.figures;
}

PhysicsWorld::ContactBookkeepingCheck PhysicsWorld::GetContactBookkeepingCheck() const {
  return impl_->bookkeepingCheck.figures;
}

PhysicsWorldStats PhysicsWorld::GetStats() const {
  PhysicsWorldStats stats;
  stats.bodies = static_cast<int>(impl_->bodies.size() - impl_->freeBodies.size());
  for (const BodySlot* body : impl_->MovingBodies()) {
    ++stats.movingBodies;
    if (body->IsMover() && body->rigid->isActive()) ++stats.awakeBodies;
  }
  stats.broadphasePairs = impl_->world->getPairCache()->getNumOverlappingPairs();
  stats.contactManifolds = impl_->dispatcher->getNumManifolds();
  stats.touchingPairs = static_cast<int>(impl_->touchingSet.size());
  stats.steppedObjects = impl_->world->WalkedObjects();
  stats.parkedObjects = impl_->world->ParkedObjects();
  return stats;
}

int PhysicsWorld::StillTreeDepth() const {
  return btDbvt::maxdepth(impl_->broadphase->m_sets[1].m_root);
}

size_t PhysicsWorld::BodySlots() const {
  return impl_->bodies.size();
}

size_t PhysicsWorld::ColliderSlots() const {
  return impl_->colliders.size();
}

void PhysicsWorld::CollectMovedBodies(std::vector<BodyId>& out) const {
  out.clear();
  // Straight from Bullet's list: a sleeping or switched-off body is not active, and most are.
  const btAlignedObjectArray<btRigidBody*>& rigids = impl_->world->getNonStaticRigidBodies();
  for (int i = 0; i < rigids.size(); ++i) {
    if (!rigids[i]->isActive()) continue;
    const int slot = rigids[i]->getUserIndex();
    if (slot < 0) continue;
    const BodySlot& body = impl_->bodies[slot];
    if (body.alive && body.enabled && body.type == BodyType::Dynamic) out.push_back(impl_->BodyIdOf(slot));
  }
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force) {
  BodySlot* body = impl_->FindBody(id);
  if (body && body->settled) impl_->Unsettle(id.index);
  if (!body || !body->IsMover() || !body->enabled) return;
  if (body->pendingForce.isZero()) impl_->bodiesWithForces.push_back(id.index);
  body->pendingForce += ToBt(force);
  impl_->Wake(*body);
}

void PhysicsWorld::AddExplosionForce(BodyId id, float force, glm::vec3 centre, float radius,
                                     float upwardsModifier) {
  BodySlot* body = impl_->FindBody(id);
  if (!body || body->type != BodyType::Dynamic || body->freeze == Freeze::All) return;
  const glm::vec3 push = ExplosionForceAt(GetCentreOfMass(id), force, centre, radius, upwardsModifier);
  if (push != glm::vec3(0.f)) AddForce(id, push);
}

// --- colliders ---------------------------------------------------------------------------------

ColliderId PhysicsWorld::AddCollider(BodyId bodyId, const ColliderDef& def) {
  BodySlot* body = impl_->FindBody(bodyId);
  if (!body) {
    LogPhysics(impl_->log, Describe(def) + " added to a body that does not exist");
    return {};
  }
  if (def.shape == ShapeKind::TriangleMesh && body->type == BodyType::Dynamic) {
    LogPhysics(impl_->log,
               "triangle mesh collider needs a static or kinematic body; use a convex hull on a dynamic one");
    return {};
  }
  ColliderSlot candidate;
  candidate.def = def;
  std::string error;
  if (!BuildShape(candidate, error)) {
    LogPhysics(impl_->log, Describe(def) + ": " + error);
    return {};
  }
  uint32_t slot;
  if (!impl_->freeColliders.empty()) {
    slot = impl_->freeColliders.back();
    impl_->freeColliders.pop_back();
  } else {
    slot = static_cast<uint32_t>(impl_->colliders.size());
    impl_->colliders.emplace_back();
    // Room to give every slot back, made as colliders are (at load): one removed in play fits.
    impl_->freeColliders.reserve(impl_->colliders.capacity());
  }
  ColliderSlot& collider = impl_->colliders[slot];
  candidate.generation = collider.generation;
  collider = std::move(candidate);
  collider.alive = true;
  collider.body = bodyId;
  const ColliderId id = impl_->ColliderIdOf(slot);
  body->colliders.push_back(id);
  impl_->RebuildBody(bodyId.index);
  return id;
}

void PhysicsWorld::RemoveCollider(ColliderId id) {
  ColliderSlot* collider = impl_->FindCollider(id);
  if (!collider) return;
  const BodyId bodyId = collider->body;
  BodySlot& body = impl_->bodies[bodyId.index];
  collider->def.enabled = false;
  impl_->RebuildBody(bodyId.index);  // takes it out of Bullet first
  std::erase(body.colliders, id);
  RetireCollider(*collider);
  impl_->freeColliders.push_back(id.index);
}

bool PhysicsWorld::IsAlive(ColliderId id) const {
  return impl_->FindCollider(id) != nullptr;
}

bool PhysicsWorld::HasShape(ColliderId id, const ColliderDef& def) const {
  const ColliderSlot* collider = impl_->FindCollider(id);
  if (!collider) return false;
  const ColliderDef& built = collider->def;
  return built.shape == def.shape && built.center == def.center && built.rotation == def.rotation &&
         built.size == def.size && built.radius == def.radius && built.trigger == def.trigger &&
         built.enabled == def.enabled && built.points == def.points && built.indices == def.indices;
}

BodyId PhysicsWorld::GetBody(ColliderId id) const {
  const ColliderSlot* collider = impl_->FindCollider(id);
  return collider ? collider->body : BodyId{};
}

const std::vector<ColliderId>& PhysicsWorld::GetColliders(BodyId id) const {
  const BodySlot* body = impl_->FindBody(id);
  return body ? body->colliders : kNoColliders;
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
  const ColliderSlot* collider = impl_->FindCollider(id);
  return collider && collider->def.enabled;
}

void PhysicsWorld::SetEnabled(ColliderId id, bool enabled) {
  ColliderSlot* collider = impl_->FindCollider(id);
  if (!collider || collider->def.enabled == enabled) return;
  collider->def.enabled = enabled;
  impl_->RebuildBody(collider->body.index);
}

bool PhysicsWorld::IsTrigger(ColliderId id) const {
  const ColliderSlot* collider = impl_->FindCollider(id);
  return collider && collider->def.trigger;
}

void PhysicsWorld::SetTrigger(ColliderId id, bool trigger) {
  ColliderSlot* collider = impl_->FindCollider(id);
  if (!collider || collider->def.trigger == trigger) return;
  collider->def.trigger = trigger;
  impl_->RebuildBody(collider->body.index);
}

PhysicsMaterial PhysicsWorld::GetMaterial(ColliderId id) const {
  const ColliderSlot* collider = impl_->FindCollider(id);
  return collider ? collider->def.material : PhysicsMaterial{};
}

void PhysicsWorld::SetMaterial(ColliderId id, PhysicsMaterial material) {
  ColliderSlot* collider = impl_->FindCollider(id);
  if (!collider) return;
  collider->def.material = material;
  impl_->ApplySurface(impl_->bodies[collider->body.index]);
}

glm::vec3 PhysicsWorld::GetBoxSize(ColliderId id) const {
  const ColliderSlot* collider = impl_->FindCollider(id);
  return collider && collider->def.shape == ShapeKind::Box ? collider->def.size : glm::vec3(0.f);
}

namespace {
// Re-shapes a collider in place; keeps the old shape when the new definition is unusable.
bool Reshape(PhysicsWorld::Impl& impl, ColliderSlot& collider, const ColliderDef& def) {
  ColliderSlot candidate;
  candidate.def = def;
  std::string error;
  if (!BuildShape(candidate, error)) {
    LogPhysics(impl.log, Describe(def) + ": " + error);
    return false;
  }
  // Bullet must let go of the old shape before it is freed.
  BodySlot& body = impl.bodies[collider.body.index];
  impl.RemoveFromWorld(body);
  if (body.rigid) body.rigid->setCollisionShape(&impl.emptyShape);
  body.compound.reset();
  collider.def = def;
  collider.shape = std::move(candidate.shape);
  collider.mesh = std::move(candidate.mesh);
  collider.localFrame = candidate.localFrame;
  impl.RebuildBody(collider.body.index);
  return true;
}
}  // namespace

void PhysicsWorld::SetBoxSize(ColliderId id, glm::vec3 size) {
  ColliderSlot* collider = impl_->FindCollider(id);
  if (!collider) return;
  assert(collider->def.shape == ShapeKind::Box && "SetBoxSize: the collider is not a box");
  ColliderDef def = collider->def;
  def.size = size;
  Reshape(*impl_, *collider, def);
}

void PhysicsWorld::SetSphereRadius(ColliderId id, float radius) {
  ColliderSlot* collider = impl_->FindCollider(id);
  if (!collider) return;
  assert(collider->def.shape == ShapeKind::Sphere && "SetSphereRadius: the collider is not a sphere");
  ColliderDef def = collider->def;
  def.radius = radius;
  Reshape(*impl_, *collider, def);
}

void PhysicsWorld::SetCenter(ColliderId id, glm::vec3 center) {
  ColliderSlot* collider = impl_->FindCollider(id);
  if (!collider) return;
  ColliderDef def = collider->def;
  def.center = center;
  Reshape(*impl_, *collider, def);
}

void* PhysicsWorld::GetColliderUserData(ColliderId id) const {
  const ColliderSlot* collider = impl_->FindCollider(id);
  return collider ? collider->def.userData : nullptr;
}

void PhysicsWorld::SetColliderUserData(ColliderId id, void* userData) {
  if (ColliderSlot* collider = impl_->FindCollider(id)) collider->def.userData = userData;
}

}  // namespace gf::engine
