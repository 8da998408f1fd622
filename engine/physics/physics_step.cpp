// The fixed step: forces, attached objects, Bullet's step, and the enter events of the step.
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <chrono>
#include <cstring>

#include "engine/physics/physics_world_impl.h"

namespace gf::engine {
namespace {

// A pair starts touching when a manifold point reaches distance 0. It then stays touching while
// Bullet keeps any point for it (points live until they part by the contact breaking threshold), so
// a resting body whose points hover around 0 does not enter again and again.
constexpr float kTouchDistance = 0.f;

void OnInternalTick(btDynamicsWorld* world, btScalar dt) {
  auto* impl = static_cast<PhysicsWorld::Impl*>(world->getWorldUserInfo());
  if (impl->watcher) impl->watcher->OnTickBegin();
  impl->AdvanceSleepClocks(dt);
  impl->CollectTouchingPairs();
  if (impl->watcher) impl->watcher->OnTickEnd();
}

TouchingPair MakePair(ColliderId a, ColliderId b, bool trigger, bool touching, const btVector3& point,
                      const btVector3& normalOnB) {
  // Bullet's normal on B points from B towards A: as seen from A, from the other side to itself.
  TouchingPair pair{
      .a = a, .b = b, .trigger = trigger, .touching = touching, .point = point, .normalOnA = normalOnB};
  if (b < a) {
    std::swap(pair.a, pair.b);
    pair.normalOnA = -normalOnB;
  }
  return pair;
}

// How far a clamped body is let into what it hit, so the next step sees a real contact (distance
// below 0) and the solver stops it there.
constexpr float kClampPenetration = 0.01f;

// A sweep through the broadphase trees costs about as much as reading this many of Bullet's pairs.
constexpr int kPairsPerFastBody = 256;

// Fewer new still objects than this never trigger a rebuild of their broadphase tree.
constexpr int kMinTreeRebuild = 256;
// Groups of fewer objects than this are joined bottom-up (closest first) in a rebuild. Joining a
// group costs about the cube of its size: groups of 8 rebuild the tenth level's tree in half the
// time groups of 32 took, and it comes out no deeper.
constexpr int kTreeBottomUpBelow = 8;

}  // namespace

// A fast body's sweep from where it was to where the step put it: the first solid it runs into
// (ignoring what it slides along or leaves), and every trigger on the way, each with the point
// where the swept collider's centre was as it met it.
struct FastSweepCallback : btCollisionWorld::ConvexResultCallback {
  const PhysicsWorld::Impl* impl = nullptr;
  const btCollisionObject* self = nullptr;
  btVector3 motion{0, 0, 0};
  ColliderId solid;                      // the swept collider, for the trigger pairs
  btVector3 from{0, 0, 0}, to{0, 0, 0};  // the swept collider's centre at the step's start and end
  std::vector<TouchingPair>* triggers = nullptr;
  bool triggersOnly = false;
  btVector3 hitNormal{0, 0, 0};  // of the first solid hit, towards the swept body
  const btCollisionObject* hitObject = nullptr;
  float halfThickness = 0.f;  // of the swept body

  bool IsSolid(const btCollisionObject* object) const {
    // checkCollideWith: bodies joined with their collisions switched off (ragdoll bones) never
    // stop each other.
    return object != self && object->hasContactResponse() && !impl->IsTriggerObject(object) &&
           impl->ShouldPair(self, object) && self->checkCollideWith(object);
  }
  // Another body the step moves, whose way this step counts against the swept body's.
  const BodySlot* MovingBody(const btCollisionObject* object) const {
    const int slot = object->getUserIndex();
    if (slot < 0) return nullptr;
    const BodySlot& other = impl->bodies[slot];
    return other.alive && other.rigid && !other.IsStill() ? &other : nullptr;
  }
  static btVector3 StepMotion(const BodySlot& body) {
    return body.rigid->getWorldTransform().getOrigin() - body.previous.getOrigin();
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (impl->IsTriggerObject(object)) return impl->ShouldPair(self, object);
    if (triggersOnly || !IsSolid(object)) return false;
    // A moving body that closes in on this one by less than its half thickness, whichever way the
    // two meet, is passed over by addSingleResult: its cast, most of the sweep's cost among pieces
    // falling together, could not change the sweep. (The squares keep a thousandth in hand against
    // rounding: a unit normal's dot product with the closing way never exceeds the way's length.)
    if (const BodySlot* other = MovingBody(object)) {
      const btVector3 closing = motion - StepMotion(*other);
      if (closing.length2() * 1.001f <= halfThickness * halfThickness) return false;
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    if (impl->IsTriggerObject(result.m_hitCollisionObject)) {
      const ColliderId trigger = impl->ResolveCollider(result.m_hitCollisionObject, -1);
      if (trigger.IsValid()) {
        TouchingPair pair =
            MakePair(trigger, solid, true, true, from.lerp(to, result.m_hitFraction), btVector3(0, 0, 0));
        pair.swept = true;
        triggers->push_back(pair);
      }
      return m_closestHitFraction;  // keep sweeping: every trigger on the way counts
    }
    const btVector3 normal =
        normalInWorldSpace
            ? result.m_hitNormalLocal
            : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    if (normal.dot(motion) >= 0.f) return m_closestHitFraction;  // moving away or sliding along
    // Another moving body is met where this step put it, so what counts is how far the two closed
    // in on each other: pieces falling side by side close in not at all, and one sweeping into the
    // other would pull it back every step while gravity piled up speed it never lost. Closing in
    // by less than the swept body's half thickness, the step's own contacts see them meet.
    // (needsCollision leaves out those this passes over whichever way they meet.)
    if (const BodySlot* other = MovingBody(result.m_hitCollisionObject))
      if (-normal.dot(motion - StepMotion(*other)) <= halfThickness) return m_closestHitFraction;
    if (result.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = result.m_hitFraction;
      hitNormal = normal.fuzzyZero() ? normal : normal.normalized();
      hitObject = result.m_hitCollisionObject;
    }
    return m_closestHitFraction;
  }
};

namespace {

// The ray Bullet's convex sweep walks its broadphase trees with, widened by the swept shape's box
// (turning included), and its test of an object's bounds: the same sums, so it reaches exactly the
// objects Bullet's own walk would.
struct SweepRay {
  SweepRay(const btConvexShape* shape, const btTransform& from, const btTransform& to)
      : SweepRay(SweptBox(shape, from, to), from, to) {}
  // The shape's box (turning included) depends on the turn alone, not on how far the shape goes.
  static std::pair<btVector3, btVector3> SweptBox(const btConvexShape* shape, const btTransform& from,
                                                  const btTransform& to) {
    btVector3 linear, angular, min, max;
    btTransformUtil::calculateVelocity(from, to, 1.f, linear, angular);
    btTransform turn = btTransform::getIdentity();
    turn.setRotation(from.getRotation());
    shape->calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.f, min, max);
    return {min, max};
  }
  SweepRay(const std::pair<btVector3, btVector3>& box, const btTransform& from, const btTransform& to)
      : from(from.getOrigin()), boxMin(box.first), boxMax(box.second) {
    const btVector3 way = to.getOrigin() - from.getOrigin();
    const btVector3 direction = way.fuzzyZero() ? btVector3(0, 0, 0) : way.normalized();
    for (int i = 0; i < 3; ++i) {
      inverse[i] = direction[i] == 0.f ? btScalar(BT_LARGE_FLOAT) : 1.f / direction[i];
      signs[i] = inverse[i] < 0.f;
    }
    length = direction.dot(way);
  }
  bool Reaches(const btDbvtProxy& proxy) const {
    if (!proxy.leaf) return false;
    const btVector3 bounds[2] = {proxy.leaf->volume.Mins() - boxMax, proxy.leaf->volume.Maxs() - boxMin};
    btScalar tmin = 1.f;
    return btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, length);
  }
  btVector3 from;
  btVector3 boxMin, boxMax;
  btVector3 inverse;
  unsigned int signs[3];
  btScalar length;
};

}  // namespace

const std::vector<BodySlot*>& PhysicsWorld::Impl::MovingBodies() {
  FindMovingBodies(movingScratch);
  return movingScratch;
}

void PhysicsWorld::Impl::FindMovingBodies(std::vector<BodySlot*>& out) {
  out.clear();
  const btAlignedObjectArray<btRigidBody*>& rigids = world->getNonStaticRigidBodies();
  for (int i = 0; i < rigids.size(); ++i) {
    // A body switched off stays in Bullet's list but is no moving body of ours. It is out of the
    // simulation, which Bullet's own object tells without a look at our slot (pooled copies
    // waiting are many).
    if (rigids[i]->getActivationState() == DISABLE_SIMULATION) {
      assert(rigids[i]->getUserIndex() < 0 || !bodies[rigids[i]->getUserIndex()].enabled);
      continue;
    }
    const int slot = rigids[i]->getUserIndex();
    if (slot >= 0 && bodies[slot].alive && bodies[slot].enabled) out.push_back(&bodies[slot]);
  }
}

// A piece still by the clock may be sliding down a slope or rolling off an edge, slower than the
// sleep speed for the whole of its sleep time: it would be stopped on the slope. Such a piece
// gathers speed; one coming to rest loses it. Gathering: faster by a tenth of the sleep speed than
// when its clock last started (a resting piece's jitter stays well under that).
constexpr float kGatheringShare = 0.1f;

bool PhysicsWorld::Impl::GatheringSpeed(BodySlot& body, float dt) {
  const float clock = body.rigid->getDeactivationTime();
  if (!(clock > 0.f)) return false;
  const float speed = body.rigid->getLinearVelocity().length();
  if (clock <= 1.001f * dt) body.stillFromSpeed = speed;  // the clock's first still step
  return speed > body.stillFromSpeed + kGatheringShare * body.sleep.speed;
}

// Settling debris settles by either of two rules, checked after Bullet's step:
// - Bullet's clock: speed and spin under the thresholds for the body's sleep time (scaled below),
//   unless it is gathering speed (GatheringSpeed);
// - the in-place watch (settle_in_place.h): a chunk that rocks where it lies, its spin peaking over
//   the threshold, settles once it has stayed in place.
// Both go by the fixed step alone, so a replay settles the same pieces at the same steps.
void PhysicsWorld::Impl::AdvanceSleepClocks(float dt) {
  for (BodySlot* body : stepMovers) {
    btRigidBody& rigid = *body->rigid;
    if (!body->IsMover()) continue;
    int state = rigid.getActivationState();
    if (body->sleep.settle && state != ISLAND_SLEEPING) {
      if (GatheringSpeed(*body, dt)) {
        // Not still: its clock starts again, so Bullet does not put it to sleep either.
        rigid.setDeactivationTime(0.f);
        if (state == WANTS_DEACTIVATION) rigid.setActivationState(ACTIVE_TAG);
        state = rigid.getActivationState();
      }
      const bool inPlace =
          body->gravity && body->inPlace.StaysInPlace(rigid.getWorldTransform(), stepsDone, dt, body->sleep);
      if (inPlace || rigid.getDeactivationTime() > gDeactivationTime) {
        toSettle.push_back(static_cast<uint32_t>(body - bodies.data()));
        continue;
      }
    } else if (body->sleep.settle) {
      toSettle.push_back(static_cast<uint32_t>(body - bodies.data()));
      continue;
    }
    // Bullet has just counted this step for a body that stayed still (its clock is past 0).
    if (body->sleep.after == gDeactivationTime || rigid.getDeactivationTime() <= 0.f) continue;
    if (state != ACTIVE_TAG && state != WANTS_DEACTIVATION) continue;
    const float extra = dt * (gDeactivationTime / body->sleep.after - 1.f);
    rigid.setDeactivationTime(std::max(0.f, rigid.getDeactivationTime() + extra));
  }
}

// Still debris becomes held, without waking anything: what rests on it rests on a fixed thing now.
void PhysicsWorld::Impl::SettleStillDebris() {
  for (uint32_t slot : toSettle) {
    BodySlot& body = bodies[slot];
    if (!body.alive || !body.IsMover() || !body.sleep.settle) continue;
    body.settled = true;
    // Where it settled, for the moving bodies' woken regions (WakeAroundMovedBody).
    btVector3 min, max;
    body.rigid->getAabb(min, max);
    recentSettles[settlesDone % kRecentSettles] = {min, max};
    ++settlesDone;
    SwitchMotion(body, slot);
  }
  toSettle.clear();
}

// Moving again, it takes along the settled debris resting on it (one layer per step). Only what is
// above it: waking every neighbour would wake them back in turn and the pile would never rest.
void PhysicsWorld::Impl::Unsettle(uint32_t slot) {
  BodySlot& body = bodies[slot];
  body.unsettleQueued = false;
  if (!body.alive || !body.settled) return;
  body.settled = false;
  SwitchMotion(body, slot);

  // What is found goes on a kept stack shared by the nested calls: each call's finds lie past its
  // caller's, and are taken off again when it is done.
  struct AboveCallback : btBroadphaseAabbCallback {
    Impl* impl;
    float height;
    std::vector<uint32_t>* found;
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const int other = object->getUserIndex();
      if (other >= 0 && impl->bodies[other].alive && impl->bodies[other].settled &&
          object->getWorldTransform().getOrigin().y() > height)
        found->push_back(static_cast<uint32_t>(other));
      return true;
    }
  } above;
  above.impl = this;
  above.height = body.rigid->getWorldTransform().getOrigin().y();
  above.found = &unsettleAbove;
  const size_t first = unsettleAbove.size();
  btVector3 min, max;
  body.rigid->getAabb(min, max);
  const btVector3 margin(0.05f, 0.05f, 0.05f);
  broadphase->aabbTest(min - margin, max + margin, above);
  // At once, not next step: a settled box above would pin this one for a step. Each is higher
  // than the last, so this ends.
  const size_t end = unsettleAbove.size();
  for (size_t i = first; i < end; ++i) Unsettle(unsettleAbove[i]);
  unsettleAbove.resize(first);
}

// In slot order, not the order they were woken in: a query made during a frame brings code's moves
// into the world earlier than the next step would, and the pile must not play out differently
// for it (a recorded game replays to the same state).
void PhysicsWorld::Impl::RunQueuedUnsettles() {
  std::vector<uint32_t>& queued = unsettling;  // kept, with its storage, for the next step
  queued.swap(toUnsettle);
  std::sort(queued.begin(), queued.end());
  for (uint32_t slot : queued) Unsettle(slot);
  queued.clear();
}

// Debris struck by something faster than it may rest at is knocked loose.
void PhysicsWorld::Impl::UnsettleStruckDebris(const std::vector<TouchingPair>& pairs) {
  for (const TouchingPair& pair : pairs) {
    if (pair.trigger) continue;
    const ColliderSlot* a = FindCollider(pair.a);
    const ColliderSlot* b = FindCollider(pair.b);
    if (!a || !b) continue;
    BodySlot* sides[2] = {&bodies[a->body.index], &bodies[b->body.index]};
    for (int side = 0; side < 2; ++side) {
      BodySlot& still = *sides[side];
      const BodySlot& other = *sides[1 - side];
      if (!still.settled || !other.IsMover()) continue;
      const float knock = std::max(1.f, 2.f * still.sleep.speed);
      if (other.recentSpeed2 > knock * knock) Wake(still);
    }
  }
}

void PhysicsWorld::Impl::PrepareStep() {
  MakeBulletRoom();
  for (uint32_t slot : bodiesWithForces) {
    BodySlot& body = bodies[slot];
    if (!body.alive || !body.IsMover()) continue;
    body.rigid->applyCentralForce(body.pendingForce);  // Bullet clears it after this step
    body.pendingForce = btVector3(0, 0, 0);
  }
  bodiesWithForces.clear();

  // Only bodies Bullet moves: static (and fully frozen) ones keep their frames and objects. The
  // list serves the whole step: nothing is added or removed until Bullet is done with it.
  FindMovingBodies(stepMovers);
  for (BodySlot* bodyPtr : stepMovers) {
    BodySlot& body = *bodyPtr;
    body.previous = body.rigid->getWorldTransform();
    const bool awake = body.rigid->isActive();
    body.velocityBefore = awake ? body.rigid->getLinearVelocity() : btVector3(0, 0, 0);
    const float speed2 = body.velocityBefore.length2();
    body.recentSpeed2 = std::max(speed2, body.lastSpeed2);
    body.lastSpeed2 = speed2;
    if (!body.hasAttached) continue;
    const btTransform frame = BodyFrame(body);
    for (ColliderId id : body.colliders) {
      btCollisionObject* object = colliders[id.index].attached.get();
      if (!object) continue;
      object->setWorldTransform(frame * colliders[id.index].localFrame);
      // Objects that follow a sleeping dynamic body sleep too, so two resting things never run
      // the narrowphase against each other.
      if (body.type == BodyType::Dynamic) object->setActivationState(awake ? ACTIVE_TAG : ISLAND_SLEEPING);
      if (object->isActive()) world->updateSingleAabb(object);
    }
  }
}

void PhysicsWorld::Step(float dt) {
  assert(!impl_->stepping && "PhysicsWorld::Step called from inside a contact or trigger handler");
  assert(dt > 0.f && "PhysicsWorld::Step needs a positive time step");
  if (!(dt > 0.f)) return;
  impl_->WakeAroundPosedBodies();
  impl_->RunQueuedUnsettles();
  impl_->stepping = true;
  ++impl_->stepsDone;
  impl_->PrepareStep();
  impl_->world->setInternalTickCallback(&OnInternalTick, impl_.get());
  // maxSubSteps 0: exactly one internal step of dt.
  if (impl_->watcher) impl_->watcher->OnSimulationBegin();
  impl_->world->stepSimulation(dt, 0);
  if (impl_->watcher) impl_->watcher->OnSimulationEnd();
  impl_->KeepStillTreeBalanced();
  impl_->SettleStillDebris();
  impl_->UnsettleStruckDebris(impl_->newPairs);
  impl_->DispatchNewPairs();
  impl_->stepping = false;
}

void PhysicsWorld::Impl::NoteStillArrival(uint32_t slot) {
  BodySlot& body = bodies[slot];
  if (!body.enabled || body.stillNotedAtPass == treeInserts.passes) return;  // one that is off is parked
  body.stillNotedAtPass = treeInserts.passes;
  treeInserts.added.push_back(BodyIdOf(slot));
}

// Bullet's broadphase moves an object that has not moved for two of its updates into its second
// tree, the one for still things; inserts made before a step are there after the next one. A body
// freed or switched off meanwhile (a part's pieces shown and released at once) never gets there.
void PhysicsWorld::Impl::KeepStillTreeBalanced() {
  for (BodyId id : treeInserts.waiting) {
    BodySlot* body = FindBody(id);
    if (!body || !body->IsStill() || !body->enabled) continue;
    const int before = treeInserts.arrived;
    ForEachObjectInWorld(*body, [&](btCollisionObject& object) {
      if (static_cast<btDbvtProxy*>(object.getBroadphaseHandle())->stage == btDbvtBroadphase::STAGECOUNT)
        ++treeInserts.arrived;
    });
    if (treeInserts.arrived != before) treeInserts.arrivedBodies.push_back(id);
  }
  treeInserts.waiting.swap(treeInserts.added);
  treeInserts.added.clear();
  ++treeInserts.passes;
  // A quarter of the tree new (at least a few hundred objects). A load or a collapse that makes
  // most of the tree rebuilds it whole; otherwise only the new objects are built into a part of
  // their own, which costs what they do.
  btDbvt& still = broadphase->m_sets[1];
  if (treeInserts.arrived < std::max(kMinTreeRebuild, still.m_leaves / 4)) return;
  if (2 * treeInserts.arrived >= still.m_leaves || treeInserts.grafts >= kMaxStillTreeGrafts) {
    world->RebuildStillTree(kTreeBottomUpBelow);
    treeInserts.grafts = 0;
    ++treeInserts.rebuilds;
  } else {
    treeInserts.objects.clear();
    for (BodyId id : treeInserts.arrivedBodies)
      if (BodySlot* body = FindBody(id); body && body->IsStill() && body->enabled)
        ForEachObjectInWorld(*body,
                             [&](btCollisionObject& object) { treeInserts.objects.push_back(&object); });
    world->GraftIntoStillTree(treeInserts.objects, kTreeBottomUpBelow);
    ++treeInserts.grafts;
  }
  treeInserts.arrived = 0;
  treeInserts.arrivedBodies.clear();
}

// A body that moved farther than its half thickness this step may have jumped through something
// thin: sweep its colliders from where they were, pull the body back to the first solid they hit,
// and note the triggers they crossed on the way there. (Bullet's continuous collision ignores
// objects without contact response, so a fast body could otherwise jump over a trigger.)
//
// What a sweep can meet is already known: Bullet bounds each moving body by where it starts and
// where its velocity takes it, and keeps a pair for everything whose bounds meet those. So a body
// whose way lies inside its own bounds is swept against its pairs alone (gathered for all fast
// bodies in one pass over Bullet's pairs) instead of walking the broadphase trees with each sweep;
// one that the solver sent elsewhere, or a step with many pairs for few fast bodies, walks the
// trees as before.
void PhysicsWorld::Impl::SweepFastBodies() {
  sweptTriggerPairs.clear();
  fastBodies.clear();
  int insideBounds = 0;
  for (BodySlot* body : stepMovers) {
    if (body->type != BodyType::Dynamic || body->sweepThreshold <= 0.f) continue;
    const btVector3 motion = body->rigid->getWorldTransform().getOrigin() - body->previous.getOrigin();
    if (motion.length() <= body->sweepThreshold) continue;
    FastBody& fast = fastBodies.emplace_back(FastBody{.body = body});
    fast.wayInsideBounds = WayInsideOwnBounds(fast, body->previous, body->rigid->getWorldTransform());
    insideBounds += fast.wayInsideBounds;
  }
  if (fastBodies.empty()) return;
  const int pairCount = world->getPairCache()->getNumOverlappingPairs();
  const bool throughPairs = insideBounds > 0 && pairCount <= kPairsPerFastBody * insideBounds;
  if (throughPairs) GatherFastBodyPairs();

  FastSweepCallback callback;
  callback.impl = this;
  callback.triggers = &sweptTriggerPairs;
  // Bodies clamped this step whose bounds changed: the pairs gathered before lack their new ones,
  // so every later sweep tries them too.
  reBoundedProxies.clear();
  for (const FastBody& fast : fastBodies) {
    BodySlot& body = *fast.body;
    const btTransform now = body.rigid->getWorldTransform();
    const btVector3 motion = now.getOrigin() - body.previous.getOrigin();
    const float distance = motion.length();
    const bool ownPairs = throughPairs && fast.wayInsideBounds;
    const SweepCandidates candidates{.proxies = ownPairs ? fastPairs.data() + fast.firstPair : nullptr,
                                     .count = ownPairs ? fast.pairCount : 0,
                                     .walkTrees = !ownPairs,
                                     .sweptBox = fast.hasSweptBox ? &fast.sweptBox : nullptr,
                                     .reBounded = &reBoundedProxies};
    callback.self = body.rigid.get();
    callback.motion = motion;
    callback.triggersOnly = false;
    callback.m_closestHitFraction = 1.f;
    callback.hitNormal = btVector3(0, 0, 0);
    callback.hitObject = nullptr;
    callback.halfThickness = body.sweepThreshold;
    const size_t firstTrigger = sweptTriggerPairs.size();
    if (sweepCheck.on) {
      ++sweepCheck.figures.fastBodies;
      if (ownPairs) CheckSweepThroughPairs(body, now, callback, candidates);
    }
    SweepColliders(body, body.previous, now, callback, candidates);
    if (callback.m_closestHitFraction >= 1.f) continue;  // nothing solid on the way: its triggers stand
    // It ran into something: pulled back to it, the triggers are those on the shorter way, swept
    // again (once in a bullet's life: the step it strikes).
    sweptTriggerPairs.resize(firstTrigger);
    // A thin piece is let in by at most a quarter of its thickness: half-way into what it hit, the
    // contact's normal can as well point on through, and the solver then drives it further in.
    const float penetration = std::min(kClampPenetration, 0.5f * body.sweepThreshold);
    const float travelled = std::min(distance, callback.m_closestHitFraction * distance + penetration);
    btTransform clamped = now;
    clamped.setOrigin(body.previous.getOrigin() + motion * (travelled / distance));
    body.rigid->setWorldTransform(clamped);
    body.rigid->setInterpolationWorldTransform(clamped);
    MeetAtTheSweptHit(body, callback.hitObject, callback.hitNormal);
    // Re-bounded inside the bounds it had, it makes no new pairs.
    const auto* proxy = static_cast<const btDbvtProxy*>(body.rigid->getBroadphaseHandle());
    const btDbvtVolume boundsBefore = proxy && proxy->leaf ? proxy->leaf->volume : btDbvtVolume{};
    world->updateSingleAabb(body.rigid.get());
    if (proxy && proxy->leaf && NotEqual(boundsBefore, proxy->leaf->volume))
      reBoundedProxies.push_back(body.rigid->getBroadphaseHandle());
    // Stopped within its own half thickness: its contacts show what it touches.
    if (travelled <= body.sweepThreshold) continue;
    // The shorter way lies inside the first, so the same pairs hold what it can cross.
    callback.triggersOnly = true;
    SweepColliders(body, body.previous, clamped, callback, candidates);
  }
}

void PhysicsWorld::Impl::SweepColliders(BodySlot& body, const btTransform& from, const btTransform& to,
                                        FastSweepCallback& callback, const SweepCandidates& candidates) {
  for (size_t child = 0; child < body.compoundChildren.size(); ++child) {
    const ColliderSlot& collider = colliders[body.compoundChildren[child]];
    if (!collider.shape->isConvex()) continue;
    const auto* shape = static_cast<const btConvexShape*>(collider.shape.get());
    const btTransform local = body.compound ? body.compound->getChildTransform(static_cast<int>(child))
                                            : btTransform::getIdentity();
    const btTransform childFrom = from * local, childTo = to * local;
    callback.solid = ColliderIdOf(body.compoundChildren[child]);
    callback.from = childFrom.getOrigin();
    callback.to = childTo.getOrigin();
    if (callback.triggersOnly) callback.m_closestHitFraction = 1.f;
    if (candidates.walkTrees) {
      world->convexSweepTest(shape, childFrom, childTo, callback);
      continue;
    }
    // What Bullet's own sweep does with each object its walk reaches, and what its walk reaches:
    // the objects whose bounds its ray, widened by the shape's box, passes through.
    const SweepRay ray = candidates.sweptBox && body.compoundChildren.size() == 1
                             ? SweepRay(*candidates.sweptBox, childFrom, childTo)
                             : SweepRay(shape, childFrom, childTo);
    const auto query = [&](btCollisionObject* object) {
      const auto* proxy = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle());
      if (callback.m_closestHitFraction == 0.f || !ray.Reaches(*proxy)) return;
      if (!callback.needsCollision(object->getBroadphaseHandle())) return;
      btCollisionWorld::objectQuerySingle(shape, childFrom, childTo, object, object->getCollisionShape(),
                                          object->getWorldTransform(), callback, 0.f);
    };
    for (int i = 0; i < candidates.count; ++i)
      query(static_cast<btCollisionObject*>(candidates.proxies[i]->m_clientObject));
    if (!candidates.reBounded) continue;
    for (btBroadphaseProxy* moved : *candidates.reBounded)
      if (std::find(candidates.proxies, candidates.proxies + candidates.count, moved) ==
          candidates.proxies + candidates.count)
        query(static_cast<btCollisionObject*>(moved->m_clientObject));
  }
}

// Both ways for one body, each from the same start: the hit and the triggers crossed must agree.
void PhysicsWorld::Impl::CheckSweepThroughPairs(BodySlot& body, const btTransform& now,
                                                const FastSweepCallback& start,
                                                const SweepCandidates& candidates) {
  FastSweepCallback byTrees = start, byPairs = start;
  sweepCheck.byTrees.clear();
  sweepCheck.byPairs.clear();
  byTrees.triggers = &sweepCheck.byTrees;
  byPairs.triggers = &sweepCheck.byPairs;
  SweepColliders(body, body.previous, now, byTrees, {.walkTrees = true});
  SweepColliders(body, body.previous, now, byPairs, candidates);
  ++sweepCheck.figures.sweeps;
  const auto order = [](const TouchingPair& x, const TouchingPair& y) {
    return x.SameAs(y) ? x.point.x() < y.point.x() : x < y;
  };
  std::sort(sweepCheck.byTrees.begin(), sweepCheck.byTrees.end(), order);
  std::sort(sweepCheck.byPairs.begin(), sweepCheck.byPairs.end(), order);
  const bool sameFraction = byTrees.m_closestHitFraction == byPairs.m_closestHitFraction;
  if (sameFraction && byTrees.hitObject != byPairs.hitObject && byTrees.hitObject && byPairs.hitObject) {
    ++sweepCheck.figures.ties;  // met two solids at once: either is the first, as the order found them
    return;
  }
  bool same =
      sameFraction && byTrees.hitObject == byPairs.hitObject && byTrees.hitNormal == byPairs.hitNormal;
  // Triggers met before a solid are dropped and swept for again on the shorter way, and which of
  // them a sweep met first depends on the order it came upon things.
  const bool triggersStand = byTrees.m_closestHitFraction >= 1.f;
  same = same && (!triggersStand || sweepCheck.byTrees.size() == sweepCheck.byPairs.size());
  for (size_t i = 0; same && triggersStand && i < sweepCheck.byTrees.size(); ++i)
    same = sweepCheck.byTrees[i].SameAs(sweepCheck.byPairs[i]) &&
           sweepCheck.byTrees[i].point == sweepCheck.byPairs[i].point;
  if (!same) ++sweepCheck.figures.mismatches;
}

// Every collider's way inside the bounds Bullet paired the body with this step: the whole region
// Bullet's own walk would search (the ray widened by the shape's box, turning included). Then every
// object that walk could reach shares bounds with the body, and so a pair.
bool PhysicsWorld::Impl::WayInsideOwnBounds(FastBody& fast, const btTransform& from, const btTransform& to) {
  const BodySlot& body = *fast.body;
  const auto* proxy = static_cast<const btDbvtProxy*>(body.rigid->getBroadphaseHandle());
  if (!proxy || !proxy->leaf) return false;
  const btVector3& boundsMin = proxy->leaf->volume.Mins();
  const btVector3& boundsMax = proxy->leaf->volume.Maxs();
  for (size_t child = 0; child < body.compoundChildren.size(); ++child) {
    const ColliderSlot& collider = colliders[body.compoundChildren[child]];
    if (!collider.shape->isConvex()) continue;
    const btTransform local = body.compound ? body.compound->getChildTransform(static_cast<int>(child))
                                            : btTransform::getIdentity();
    const btTransform start = from * local, end = to * local;
    const auto* shape = static_cast<const btConvexShape*>(collider.shape.get());
    std::pair<btVector3, btVector3> box;
    if (body.compoundChildren.size() == 1) {
      box = KeptSweptBox(static_cast<uint32_t>(&body - bodies.data()), shape, start, end);
      fast.sweptBox = box;
      fast.hasSweptBox = true;
    } else {
      box = SweepRay::SweptBox(shape, start, end);
    }
    btVector3 min = start.getOrigin(), max = start.getOrigin();
    min.setMin(end.getOrigin());
    max.setMax(end.getOrigin());
    min += box.first;
    max += box.second;
    if (min.x() < boundsMin.x() || min.y() < boundsMin.y() || min.z() < boundsMin.z() ||
        max.x() > boundsMax.x() || max.y() > boundsMax.y() || max.z() > boundsMax.z())
      return false;
  }
  return true;
}

namespace {

// The same turn to the bit (a row's fourth number is not part of it).
bool SameTurn(const btMatrix3x3& a, const btMatrix3x3& b) {
  for (int row = 0; row < 3; ++row)
    if (std::memcmp(&a[row], &b[row], 3 * sizeof(float)) != 0) return false;
  return true;
}

}  // namespace

std::pair<btVector3, btVector3> PhysicsWorld::Impl::KeptSweptBox(uint32_t slot, const btConvexShape* shape,
                                                                 const btTransform& from,
                                                                 const btTransform& to) {
  const btMatrix3x3& turn = from.getBasis();
  if (!SameTurn(turn, to.getBasis())) return SweepRay::SweptBox(shape, from, to);
  SweptBoxMemo& memo = sweptBoxMemos[slot];
  bool kept = memo.kept;
  for (int row = 0; kept && row < 3; ++row)
    kept = std::memcmp(&memo.turn[3 * row], &turn[row], 3 * sizeof(float)) == 0;
  if (kept)
    return {btVector3(memo.min[0], memo.min[1], memo.min[2]),
            btVector3(memo.max[0], memo.max[1], memo.max[2])};
  const auto box = SweepRay::SweptBox(shape, from, to);
  for (int row = 0; row < 3; ++row) std::memcpy(&memo.turn[3 * row], &turn[row], 3 * sizeof(float));
  for (int axis = 0; axis < 3; ++axis) {
    memo.min[axis] = box.first[axis];
    memo.max[axis] = box.second[axis];
  }
  memo.kept = true;
  return box;
}

// One pass over Bullet's pairs: for each fast body, the other side of each of its pairs, in the
// order Bullet keeps them.
void PhysicsWorld::Impl::GatherFastBodyPairs() {
  // The fast bodies' broadphase handles in a small open-addressed table, kept sparse: most pairs
  // hold no fast body, and a miss ends at the first empty place.
  int bits = 8;
  while ((size_t{1} << bits) < 8 * fastBodies.size()) ++bits;
  const size_t capacity = size_t{1} << bits;
  fastLookup.assign(capacity, {});
  const auto slotOf = [&](const btBroadphaseProxy* proxy) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(proxy) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
  };
  for (size_t i = 0; i < fastBodies.size(); ++i) {
    const btBroadphaseProxy* proxy = fastBodies[i].body->rigid->getBroadphaseHandle();
    if (!proxy || !fastBodies[i].wayInsideBounds) continue;
    size_t slot = slotOf(proxy);
    while (fastLookup[slot].proxy) slot = (slot + 1) & (capacity - 1);
    fastLookup[slot] = {proxy, static_cast<int>(i)};
  }
  const auto find = [&](const btBroadphaseProxy* proxy) {
    for (size_t slot = slotOf(proxy);; slot = (slot + 1) & (capacity - 1)) {
      if (fastLookup[slot].proxy == proxy) return fastLookup[slot].fast;
      if (!fastLookup[slot].proxy) return -1;
    }
  };
  // Counted first, then placed: each body's pairs in one run, without sorting.
  const btBroadphasePairArray& pairs = world->getPairCache()->getOverlappingPairArray();
  fastPairOwners.clear();
  for (int p = 0; p < pairs.size(); ++p) {
    const int a = find(pairs[p].m_pProxy0), b = find(pairs[p].m_pProxy1);
    if (a >= 0) {
      ++fastBodies[a].pairCount;
      fastPairOwners.push_back({a, p, true});
    }
    if (b >= 0) {
      ++fastBodies[b].pairCount;
      fastPairOwners.push_back({b, p, false});
    }
  }
  int next = 0;
  for (FastBody& fast : fastBodies) {
    fast.firstPair = next;
    next += fast.pairCount;
    fast.pairCount = 0;
  }
  fastPairs.resize(next);
  for (const FastPairOwner& owner : fastPairOwners) {
    FastBody& fast = fastBodies[owner.fast];
    const btBroadphasePair& pair = pairs[owner.pair];
    fastPairs[fast.firstPair + fast.pairCount++] = owner.otherIsSecond ? pair.m_pProxy1 : pair.m_pProxy0;
  }
}

// A body the sweep stopped against something fixed (static, held or settled) loses its speed into
// it, as the solver's contact without bounce would take it, and slides on along it. Left with that
// speed, it kept it step after step, growing under gravity while the sweep pulled it back. A moving
// body it stopped against shares the impact with it in the next step's solver, as before.
void PhysicsWorld::Impl::MeetAtTheSweptHit(BodySlot& body, const btCollisionObject* hit,
                                           const btVector3& normal) {
  if (!hit || normal.fuzzyZero()) return;
  const int slot = hit->getUserIndex();
  if (slot >= 0 && bodies[slot].alive && !bodies[slot].IsStill()) return;
  const btVector3 velocity = body.rigid->getLinearVelocity();
  const float into = velocity.dot(normal);
  if (into < 0.f) body.rigid->setLinearVelocity(velocity - normal * into);
}

namespace {

// How far apart two convex objects' cores (their shapes without the margin) are at least, along
// `axis` (unit, from a towards b): the gap between a's farthest point that way and b's nearest.
btScalar CoreGapAlong(const btCollisionObject& a, const btCollisionObject& b, const btVector3& axis) {
  const auto& shapeA = static_cast<const btConvexShape&>(*a.getCollisionShape());
  const auto& shapeB = static_cast<const btConvexShape&>(*b.getCollisionShape());
  const btTransform& ta = a.getWorldTransform();
  const btTransform& tb = b.getWorldTransform();
  const btVector3 farA = ta(shapeA.localGetSupportVertexWithoutMarginNonVirtual(axis * ta.getBasis()));
  const btVector3 nearB = tb(shapeB.localGetSupportVertexWithoutMarginNonVirtual(-axis * tb.getBasis()));
  return axis.dot(nearB - farA);
}

// Whether Bullet's convex-convex narrowphase would certainly find no point for the manifold's
// two objects: their cores are apart along the manifold's last separating direction, or along the
// line between their centres, by more than any distance at which its distance test (margins
// counted in twice, as Bullet's GJK does, and the contact threshold) could keep a point. Remembers
// the direction that showed it.
// The core gap beyond which Bullet's convex-convex test keeps no point, for a manifold's breaking
// threshold.
btScalar ReachOf(const btCollisionObject& a, const btCollisionObject& b, btScalar breakingThreshold) {
  constexpr btScalar kSafety = 1e-3f;
  const auto& shapeA = static_cast<const btConvexShape&>(*a.getCollisionShape());
  const auto& shapeB = static_cast<const btConvexShape&>(*b.getCollisionShape());
  return 2.f * (shapeA.getMarginNonVirtual() + shapeB.getMarginNonVirtual()) + breakingThreshold + kSafety;
}

// Along the line between the centres, if that shows them apart (zero axis otherwise).
btVector3 ApartBetweenCentres(const btCollisionObject& a, const btCollisionObject& b, btScalar reach) {
  const btVector3 between = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
  if (between.length2() < SIMD_EPSILON) return btVector3(0, 0, 0);
  const btVector3 axis = between.normalized();
  return CoreGapAlong(a, b, axis) > reach ? axis : btVector3(0, 0, 0);
}

bool CertainlyApart(btPersistentManifold& manifold, ManifoldRecord& record) {
  const btCollisionObject& a = *manifold.getBody0();
  const btCollisionObject& b = *manifold.getBody1();
  const btScalar reach = ReachOf(a, b, manifold.getContactBreakingThreshold());
  if (!record.apartAxis.isZero() && CoreGapAlong(a, b, record.apartAxis) > reach) return true;
  const btVector3 axis = ApartBetweenCentres(a, b, reach);
  if (axis.isZero()) return false;
  record.apartAxis = axis;
  return true;
}

// Bullet's contact breaking threshold for a shape (relative to its size: a walk of its bounds),
// worked out once and kept on the shape: the shapes do not change once built.
btScalar BreakingThresholdOf(const btCollisionShape& shape) {
  constexpr int kKnown = 0x7468;  // the shape's second user index, once the first holds the threshold
  if (shape.getUserIndex2() == kKnown) return std::bit_cast<btScalar>(shape.getUserIndex());
  const btScalar threshold = shape.getContactBreakingThreshold(gContactBreakingThreshold);
  auto& kept = const_cast<btCollisionShape&>(shape);
  kept.setUserIndex(std::bit_cast<int>(threshold));
  kept.setUserIndex2(kKnown);
  return threshold;
}

// A pair the narrowphase has not met yet: the threshold its manifold would get (Bullet's, relative
// to the shapes' sizes).
bool NewPairCertainlyApart(const btCollisionObject& a, const btCollisionObject& b) {
  const btScalar breaking =
      std::min(BreakingThresholdOf(*a.getCollisionShape()), BreakingThresholdOf(*b.getCollisionShape()));
  return !ApartBetweenCentres(a, b, ReachOf(a, b, breaking)).isZero();
}

}  // namespace

// A ball's core is its centre. Whether it lies inside a box's core, when that is certain: inside or
// outside by more than Bullet's distance query could ever mistake (its tolerance is 1e-4), the
// query answers the same, so it need not run. 0: too near the box's side to tell.
int BallInsideBoxCore(const btCollisionObject& ball, const btCollisionObject& box) {
  constexpr btScalar kSure = 1e-3f;
  const btVector3 half =
      static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithoutMargin();
  const btVector3 local = box.getWorldTransform().invXform(ball.getWorldTransform().getOrigin());
  btVector3 outside(0, 0, 0);
  bool deep = true;
  for (int axis = 0; axis < 3; ++axis) {
    const btScalar along = std::abs(local[axis]);
    deep = deep && along < half[axis] - kSure;
    outside[axis] = std::max(btScalar(0), along - half[axis]);
  }
  if (deep) return 1;
  return outside.length2() > kSure * kSure ? -1 : 0;
}

namespace {

// A trigger touched by a convex body whose core is still inside it: its manifold's points only
// say that it is touched, and they may stand as they are (Bullet would find the penetration again,
// at the cost of a depth search, to add one more). Goes on to Bullet's narrowphase as the two part.
// Two boxes go there at once: Bullet meets them with its own box-box test, which costs about half
// the distance query that would spare it, and most such pairs (boxes resting across a trigger's
// side) are not inside anyway.
bool TriggerStillEntered(const btPersistentManifold& manifold) {
  const btCollisionObject& a = *manifold.getBody0();
  const btCollisionObject& b = *manifold.getBody1();
  if (a.hasContactResponse() && b.hasContactResponse()) return false;
  const int shapeA = a.getCollisionShape()->getShapeType(), shapeB = b.getCollisionShape()->getShapeType();
  if (shapeA == BOX_SHAPE_PROXYTYPE && shapeB == BOX_SHAPE_PROXYTYPE) return false;
  // Entered: a point has reached the trigger (until then a point is only near it).
  bool entered = false;
  for (int i = 0; i < manifold.getNumContacts(); ++i)
    entered = entered || manifold.getContactPoint(i).getDistance() <= 0.f;
  if (!entered) return false;
  // A bullet in a gate or a part's box: the ball's centre tells at once, but near the box's side.
  int ballInside = 0;
  if (shapeA == SPHERE_SHAPE_PROXYTYPE && shapeB == BOX_SHAPE_PROXYTYPE) ballInside = BallInsideBoxCore(a, b);
  if (shapeA == BOX_SHAPE_PROXYTYPE && shapeB == SPHERE_SHAPE_PROXYTYPE) ballInside = BallInsideBoxCore(b, a);
  if (ballInside != 0) return ballInside > 0;
  btGjkEpaSolver2::sResults results;
  const btVector3 guess = b.getWorldTransform().getOrigin() - a.getWorldTransform().getOrigin();
  return !btGjkEpaSolver2::Distance(
      static_cast<const btConvexShape*>(a.getCollisionShape()), a.getWorldTransform(),
      static_cast<const btConvexShape*>(b.getCollisionShape()), b.getWorldTransform(),
      guess.fuzzyZero() ? btVector3(1, 0, 0) : guess, results);
}

// Bullet's own near callback, for the pairs that may touch:
// - the pair's bounds (each object's shape bounds grown by the contact threshold, as the step last
//   put them) must meet: two objects whose bounds are apart are farther apart than any distance
//   Bullet keeps a contact point for, so the narrowphase would only find that out and drop the
//   points, which are dropped here without it;
// - two convex objects without contact points are first tested along a direction that showed
//   them apart before (a pile of debris holds several such pairs per piece for each that touches):
//   the pair ends as Bullet's narrowphase would leave it, without points;
// - a trigger entered by a convex body keeps its points while the body's core is inside it (a
//   released piece starts inside its part's trigger box).
void NarrowphaseWhereBoundsMeet(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                const btDispatcherInfo& info) {
  const btBroadphaseProxy& a = *pair.m_pProxy0;
  const btBroadphaseProxy& b = *pair.m_pProxy1;
  auto& contacts = static_cast<ContactDispatcher&>(dispatcher);
  // One pair in kSampledEvery tells the watcher where the engine's own deciding is (all of this
  // but Bullet's own meeting of the pair below).
  StepWatcher* const watched =
      contacts.watcher && ++contacts.pairsMet % StepWatcher::kSampledEvery == 0 ? contacts.watcher : nullptr;
  struct SampledSpan {
    StepWatcher* watcher;
    explicit SampledSpan(StepWatcher* w) : watcher(w) {
      if (watcher) watcher->OnSampledEngineWorkBegin();
    }
    ~SampledSpan() {
      if (watcher) watcher->OnSampledEngineWorkEnd();
    }
  } span(watched);
  if (!contacts.shortcuts) {
    if (watched) watched->OnSampledEngineWorkEnd();
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (watched) watched->OnSampledEngineWorkBegin();
    return;
  }
  btManifoldArray& manifolds = contacts.pairManifolds;
  if (!TestAabbAgainstAabb2(a.m_aabbMin, a.m_aabbMax, b.m_aabbMin, b.m_aabbMax)) {
    if (!pair.m_algorithm) return;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i)
      if (manifolds[i]->getNumContacts() > 0) manifolds[i]->clearManifold();
    return;
  }
  const auto* objectA = static_cast<const btCollisionObject*>(a.m_clientObject);
  const auto* objectB = static_cast<const btCollisionObject*>(b.m_clientObject);
  // Bullet's own first test: two things asleep or fixed (a guard asleep on its platform, its hit
  // box in the floor) are not met at all, so nothing below needs finding out for them.
  if (!dispatcher.needsCollision(objectA, objectB)) return;
  const bool convex = objectA->getCollisionShape()->isConvex() && objectB->getCollisionShape()->isConvex();
  // A new pair shown apart is met later, once it may touch (its manifold is made then).
  if (convex && !pair.m_algorithm && NewPairCertainlyApart(*objectA, *objectB)) return;
  const bool convexPair = convex && pair.m_algorithm;
  if (convexPair) {
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    if (manifolds.size() == 1) {
      btPersistentManifold& manifold = *manifolds[0];
      if (manifold.getNumContacts() == 0 ? CertainlyApart(manifold, contacts.records[manifold.m_index1a])
                                         : TriggerStillEntered(manifold))
        return;
    }
  }
  if (watched) watched->OnSampledEngineWorkEnd();
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  if (watched) watched->OnSampledEngineWorkBegin();
  if (convexPair && manifolds.size() == 1 && manifolds[0]->getNumContacts() > 0) {
    // Touching now: the contact's normal (from the second object towards the first) is the
    // direction that will show them apart first once they part.
    btPersistentManifold& manifold = *manifolds[0];
    contacts.records[manifold.m_index1a].apartAxis = -manifold.getContactPoint(0).m_normalWorldOnB;
  }
}

}  // namespace

ContactDispatcher::ContactDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
  setNearCallback(&NarrowphaseWhereBoundsMeet);
}

btPersistentManifold* ContactDispatcher::getNewManifold(const btCollisionObject* b0,
                                                        const btCollisionObject* b1) {
  btPersistentManifold* manifold = btCollisionDispatcher::getNewManifold(b0, b1);
  records.emplace_back();
  assert(manifold->m_index1a == static_cast<int>(records.size()) - 1);
  return manifold;
}

void ContactDispatcher::releaseManifold(btPersistentManifold* manifold) {
  const int index = manifold->m_index1a;
  assert(index >= 0 && index < static_cast<int>(records.size()));
  const ManifoldRecord& record = records[index];
  if (record.holds) releasedHolds.push_back({.a = record.a, .b = record.b});
  records[index] = records.back();
  records.pop_back();
  btCollisionDispatcher::releaseManifold(manifold);
}

namespace {

bool IsSwitchedOff(const btPersistentManifold& manifold) {
  return ((manifold.getBody0()->getUserIndex3() | manifold.getBody1()->getUserIndex3()) &
          ObjectRole::Disabled) != 0;
}

// One entry per pair; it touches if any of its points does (the first touching point is kept).
bool TouchingFirst(const TouchingPair& x, const TouchingPair& y) {
  return x.SameAs(y) ? x.touching > y.touching : x < y;
}

}  // namespace

bool PhysicsWorld::Impl::NamesChildByIndex(const btCollisionObject* object) const {
  const int bodySlot = object->getUserIndex();
  return bodySlot >= 0 && object->getUserIndex2() < 0 && bodies[bodySlot].compound != nullptr;
}

void PhysicsWorld::Impl::CollectTouchingPairs() {
  SweepFastBodies();
  if (bookkeepingCheck.on) {
    CheckContactBookkeeping();
  } else {
    UpdateTouchingSet();
  }
}

// A resting pile keeps its manifolds and their contact counts from step to step: those are passed
// over with two reads each. Only manifolds that are new, changed their count, or still wait for
// their first touching point are read point by point, so the cost follows contacts that begin and
// end, not the points at rest.
void PhysicsWorld::Impl::UpdateTouchingSet() {
  std::vector<ManifoldRecord>& records = dispatcher->records;
  candidates.clear();
  toRelease.swap(oneTickHolds);
  oneTickHolds.clear();
  toRelease.insert(toRelease.end(), dispatcher->releasedHolds.begin(), dispatcher->releasedHolds.end());
  dispatcher->releasedHolds.clear();

  const int manifoldCount = dispatcher->getNumManifolds();
  assert(static_cast<int>(records.size()) == manifoldCount);
  for (int m = 0; m < manifoldCount; ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    ManifoldRecord& record = records[m];
    const int points = manifold->getNumContacts();
    if (record.holds) {
      if (record.switchedOffVersion != switchedOffVersion) {
        record.switchedOffVersion = switchedOffVersion;
        if (IsSwitchedOff(*manifold)) record.colliderMapVersion = 0;  // read again below
      }
      if (record.colliderMapVersion == colliderMapVersion && points > 0 &&
          (points == record.points ||
           (!NamesChildByIndex(manifold->getBody0()) && !NamesChildByIndex(manifold->getBody1())))) {
        record.points = points;
        continue;
      }
      // Read it again; if it still holds its pair, the hold is taken up again below.
      toRelease.push_back({.a = record.a, .b = record.b});
      record.holds = false;
    }
    record.points = points;
    record.colliderMapVersion = colliderMapVersion;
    record.mixed = false;
    if (points == 0) continue;
    const btCollisionObject* objectA = manifold->getBody0();
    const btCollisionObject* objectB = manifold->getBody1();
    // A body switched off touches nothing, even through a pair the broadphase has yet to drop.
    if (IsSwitchedOff(*manifold)) continue;
    const bool trigger = IsTriggerObject(objectA) || IsTriggerObject(objectB);
    const size_t first = candidates.size();
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      const ColliderId a = ResolveCollider(objectA, point.m_index0);
      const ColliderId b = ResolveCollider(objectB, point.m_index1);
      if (!a.IsValid() || !b.IsValid()) continue;
      candidates.push_back({MakePair(a, b, trigger, point.getDistance() <= kTouchDistance,
                                     (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f,
                                     point.m_normalWorldOnB),
                            m});
      if (!candidates.back().pair.SameAs(candidates[first].pair)) record.mixed = true;
    }
  }
  for (const TouchingPair& swept : sweptTriggerPairs) candidates.push_back({swept, -1});

  // Sorted in place (no buffer): equal pairs keep the order they were read in.
  for (size_t i = 0; i < candidates.size(); ++i) candidates[i].order = static_cast<int>(i);
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
    if (TouchingFirst(x.pair, y.pair)) return true;
    if (TouchingFirst(y.pair, x.pair)) return false;
    return x.order < y.order;
  });
  // Each pair read this tick: new if it touches and was not known; kept if it touches or was known,
  // held by each manifold that holds only it, and for one tick by sweeps and mixed manifolds.
  addedPairs.clear();
  for (size_t i = 0; i < candidates.size();) {
    const TouchingPair& pair = candidates[i].pair;
    size_t end = i + 1;
    while (end < candidates.size() && candidates[end].pair.SameAs(pair)) ++end;
    const auto known = std::lower_bound(touchingSet.begin(), touchingSet.end(), pair,
                                        [](const KnownPair& k, const TouchingPair& p) { return k < p; });
    const bool wasTouching = known != touchingSet.end() && known->SameAs(pair);
    if (pair.touching && !wasTouching) newPairs.push_back(pair);
    if (pair.touching || wasTouching) {
      int holders = 0;
      bool forOneTick = false;
      for (size_t k = i; k < end; ++k) {
        const int m = candidates[k].manifold;
        if (m < 0 || records[m].mixed) {
          forOneTick = true;
        } else if (!records[m].holds) {
          records[m] = {.a = pair.a,
                        .b = pair.b,
                        .points = records[m].points,
                        .colliderMapVersion = colliderMapVersion,
                        .switchedOffVersion = switchedOffVersion,
                        .holds = true};
          ++holders;
        }
      }
      if (forOneTick) {
        ++holders;
        oneTickHolds.push_back({.a = pair.a, .b = pair.b});
      }
      if (wasTouching) {
        known->holders += holders;
      } else {
        addedPairs.push_back({.a = pair.a, .b = pair.b, .holders = holders});
      }
    }
    i = end;
  }

  if (!addedPairs.empty()) {
    touchingSetScratch.resize(touchingSet.size() + addedPairs.size());
    std::merge(touchingSet.begin(), touchingSet.end(), addedPairs.begin(), addedPairs.end(),
               touchingSetScratch.begin(),
               [](const KnownPair& x, const KnownPair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    touchingSet.swap(touchingSetScratch);
  }
  bool anyEnded = false;
  for (const TouchingPair& pair : toRelease) {
    const auto known = std::lower_bound(touchingSet.begin(), touchingSet.end(), pair,
                                        [](const KnownPair& k, const TouchingPair& p) { return k < p; });
    assert(known != touchingSet.end() && known->SameAs(pair));
    if (known == touchingSet.end() || !known->SameAs(pair)) continue;
    if (--known->holders == 0) anyEnded = true;
  }
  toRelease.clear();
  if (anyEnded) std::erase_if(touchingSet, [](const KnownPair& pair) { return pair.holders <= 0; });
}

// What the step did before it kept its touching set: every point of every manifold, sorted each
// tick and compared with the pairs known at the last tick.
void PhysicsWorld::Impl::ScanEveryContactPoint(std::vector<TouchingPair>& known,
                                               std::vector<TouchingPair>& entered) {
  std::vector<TouchingPair>& current = bookkeepingCheck.scratch;
  current.clear();
  const int manifoldCount = dispatcher->getNumManifolds();
  for (int m = 0; m < manifoldCount; ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const int points = manifold->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* objectA = manifold->getBody0();
    const btCollisionObject* objectB = manifold->getBody1();
    if (IsSwitchedOff(*manifold)) continue;
    const bool trigger = IsTriggerObject(objectA) || IsTriggerObject(objectB);
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      const ColliderId a = ResolveCollider(objectA, point.m_index0);
      const ColliderId b = ResolveCollider(objectB, point.m_index1);
      if (!a.IsValid() || !b.IsValid()) continue;
      current.push_back(MakePair(a, b, trigger, point.getDistance() <= kTouchDistance,
                                 (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f,
                                 point.m_normalWorldOnB));
    }
  }
  current.insert(current.end(), sweptTriggerPairs.begin(), sweptTriggerPairs.end());
  std::stable_sort(current.begin(), current.end(), TouchingFirst);
  current.erase(std::unique(current.begin(), current.end(),
                            [](const TouchingPair& x, const TouchingPair& y) { return x.SameAs(y); }),
                current.end());
  size_t kept = 0, before = 0;
  for (const TouchingPair& pair : current) {
    while (before < known.size() && known[before] < pair) ++before;
    const bool wasTouching = before < known.size() && known[before].SameAs(pair);
    if (pair.touching && !wasTouching) entered.push_back(pair);
    if (pair.touching || wasTouching) current[kept++] = pair;
  }
  current.resize(kept);
  std::swap(known, current);
}

void PhysicsWorld::Impl::CheckContactBookkeeping() {
  using Clock = std::chrono::steady_clock;
  BookkeepingCheck& check = bookkeepingCheck;
  const size_t firstNew = newPairs.size();
  check.entered.clear();
  const auto t0 = Clock::now();
  ScanEveryContactPoint(check.known, check.entered);
  const auto t1 = Clock::now();
  UpdateTouchingSet();
  const auto t2 = Clock::now();
  check.figures.everyPointSeconds += std::chrono::duration<double>(t1 - t0).count();
  check.figures.bookkeepingSeconds += std::chrono::duration<double>(t2 - t1).count();
  ++check.figures.ticks;

  bool same = check.known.size() == touchingSet.size() && check.entered.size() == newPairs.size() - firstNew;
  for (size_t i = 0; same && i < check.known.size(); ++i) {
    same = touchingSet[i].a == check.known[i].a && touchingSet[i].b == check.known[i].b;
  }
  for (size_t i = 0; same && i < check.entered.size(); ++i) {
    const TouchingPair& x = check.entered[i];
    const TouchingPair& y = newPairs[firstNew + i];
    same = x.SameAs(y) && x.trigger == y.trigger && x.swept == y.swept && x.point == y.point &&
           x.normalOnA == y.normalOnA;
  }
  if (!same) ++check.figures.mismatches;
}

void PhysicsWorld::Impl::DispatchNewPairs() {
  // This step's pairs are handed over before any handler runs (a handler may remove bodies); the
  // spare list lends newPairs its room and takes it back after, so a steady step allocates nothing.
  std::vector<TouchingPair> pairs;
  pairs.swap(spareNewPairs);
  pairs.swap(newPairs);
  DispatchPairs(pairs);
  pairs.clear();
  spareNewPairs.swap(pairs);
}

void PhysicsWorld::Impl::DispatchPairs(const std::vector<TouchingPair>& pairs) {
  if (!listener) return;
  for (const TouchingPair& pair : pairs) {
    for (int side = 0; side < 2; ++side) {
      // An earlier handler may have removed or disabled either side.
      const ColliderSlot* self = FindCollider(side == 0 ? pair.a : pair.b);
      const ColliderSlot* other = FindCollider(side == 0 ? pair.b : pair.a);
      if (!self || !other || !self->def.enabled || !other->def.enabled) break;
      const BodySlot* selfBody = FindBody(self->body);
      const BodySlot* otherBody = FindBody(other->body);
      if (!selfBody || !otherBody || !selfBody->enabled || !otherBody->enabled) break;
      CollisionEvent event;
      event.self = side == 0 ? pair.a : pair.b;
      event.other = side == 0 ? pair.b : pair.a;
      event.selfBody = self->body;
      event.otherBody = other->body;
      event.selfUserData = self->def.userData;
      event.otherUserData = other->def.userData;
      event.selfBodyUserData = bodies[self->body.index].userData;
      event.otherBodyUserData = bodies[other->body.index].userData;
      event.selfIsTrigger = self->def.trigger;
      if (pair.trigger) {
        // The solid side's centre: where the entering thing is, or, for a fast body that the step
        // carried into or through the trigger, where it met the trigger on its way.
        const ColliderSlot& solid = self->def.trigger ? *other : *self;
        const btTransform frame = BodyFrame(bodies[solid.body.index]) * solid.localFrame;
        event.point = ToGlm(pair.swept ? pair.point : frame.getOrigin());
        listener->OnTriggerEntry(event);
      } else {
        event.point = ToGlm(pair.point);
        event.normal = ToGlm(side == 0 ? pair.normalOnA : -pair.normalOnA);
        listener->OnContactEnter(event);
      }
    }
  }
}

}  // namespace gf::engine
