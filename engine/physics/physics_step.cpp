// The fixed step: forces, attached objects, Bullet's step, and the enter events of the step.
#include <algorithm>
#include <cassert>

#include "engine/physics/physics_world_impl.h"

namespace gf::engine {
namespace {

// A pair starts touching when a manifold point reaches distance 0. It then stays touching while
// Bullet keeps any point for it (points live until they part by the contact breaking threshold), so
// a resting body whose points hover around 0 does not enter again and again.
constexpr float kTouchDistance = 0.f;

void OnInternalTick(btDynamicsWorld* world, btScalar dt) {
  auto* impl = static_cast<PhysicsWorld::Impl*>(world->getWorldUserInfo());
  impl->AdvanceSleepClocks(dt);
  impl->CollectTouchingPairs();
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

// Collects every trigger a swept convex shape passes through.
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
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (impl->IsTriggerObject(object)) return impl->ShouldPair(self, object);
    return !triggersOnly && IsSolid(object);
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
    const int slot = result.m_hitCollisionObject->getUserIndex();
    if (slot >= 0) {
      const BodySlot& other = impl->bodies[slot];
      if (other.alive && other.rigid && !other.IsStill()) {
        const btVector3 otherMotion =
            other.rigid->getWorldTransform().getOrigin() - other.previous.getOrigin();
        if (-normal.dot(motion - otherMotion) <= halfThickness) return m_closestHitFraction;
      }
    }
    if (result.m_hitFraction < m_closestHitFraction) {
      m_closestHitFraction = result.m_hitFraction;
      hitNormal = normal.fuzzyZero() ? normal : normal.normalized();
      hitObject = result.m_hitCollisionObject;
    }
    return m_closestHitFraction;
  }
};

// How far a clamped body is let into what it hit, so the next step sees a real contact (distance
// below 0) and the solver stops it there.
constexpr float kClampPenetration = 0.01f;

// Fewer new still objects than this never trigger a rebuild of their broadphase tree.
constexpr int kMinTreeRebuild = 256;
// Groups of fewer objects than this are joined bottom-up (closest first) in a rebuild.
constexpr int kTreeBottomUpBelow = 32;

}  // namespace

const std::vector<BodySlot*>& PhysicsWorld::Impl::MovingBodies() {
  movingScratch.clear();
  const btAlignedObjectArray<btRigidBody*>& rigids = world->getNonStaticRigidBodies();
  for (int i = 0; i < rigids.size(); ++i) {
    const int slot = rigids[i]->getUserIndex();
    // A body switched off stays in Bullet's list but is no moving body of ours.
    if (slot >= 0 && bodies[slot].alive && bodies[slot].enabled) movingScratch.push_back(&bodies[slot]);
  }
  return movingScratch;
}

void PhysicsWorld::Impl::AdvanceSleepClocks(float dt) {
  for (BodySlot* body : MovingBodies()) {
    btRigidBody& rigid = *body->rigid;
    if (!body->IsMover()) continue;
    const int state = rigid.getActivationState();
    if (body->sleep.settle && (state == ISLAND_SLEEPING || rigid.getDeactivationTime() > gDeactivationTime)) {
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
    ++settlesDone;
    const btTransform frame = BodyFrame(body);
    RemoveFromWorld(body);
    ApplyBodyType(body);
    ConfigureAttached(body, slot);
    AddToWorld(body, slot, frame);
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
  const btTransform frame = BodyFrame(body);
  RemoveFromWorld(body);
  ApplyBodyType(body);
  ConfigureAttached(body, slot);
  AddToWorld(body, slot, frame);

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
  for (uint32_t slot : bodiesWithForces) {
    BodySlot& body = bodies[slot];
    if (!body.alive || !body.IsMover()) continue;
    body.rigid->applyCentralForce(body.pendingForce);  // Bullet clears it after this step
    body.pendingForce = btVector3(0, 0, 0);
  }
  bodiesWithForces.clear();

  // Only bodies Bullet moves: static (and fully frozen) ones keep their frames and objects.
  for (BodySlot* bodyPtr : MovingBodies()) {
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
  impl_->PrepareStep();
  impl_->world->setInternalTickCallback(&OnInternalTick, impl_.get());
  // maxSubSteps 0: exactly one internal step of dt.
  impl_->world->stepSimulation(dt, 0);
  impl_->KeepStillTreeBalanced();
  impl_->SettleStillDebris();
  impl_->UnsettleStruckDebris(impl_->newPairs);
  impl_->DispatchNewPairs();
  impl_->stepping = false;
}

// Bullet's broadphase moves an object that has not moved for two of its updates into its second
// tree, the one for still things; inserts made before a step are there after the next one.
void PhysicsWorld::Impl::KeepStillTreeBalanced() {
  treeInserts.arrived += treeInserts.waiting;
  treeInserts.waiting = treeInserts.added;
  treeInserts.added = 0;
  // A quarter of the tree new (at least a few hundred objects): rebuilding costs about as much as
  // those inserts did, so loads and settling piles pay for it in proportion.
  btDbvt& still = broadphase->m_sets[1];
  if (treeInserts.arrived < std::max(kMinTreeRebuild, still.m_leaves / 4)) return;
  still.optimizeTopDown(kTreeBottomUpBelow);
  treeInserts.arrived = 0;
  ++treeInserts.rebuilds;
}

// A body that moved farther than its half thickness this step may have jumped through something
// thin: sweep its colliders from where they were, pull the body back to the first solid they hit,
// and note the triggers they crossed on the way there. (Bullet's continuous collision ignores
// objects without contact response, so a fast body could otherwise jump over a trigger.)
void PhysicsWorld::Impl::SweepFastBodies() {
  sweptTriggerPairs.clear();
  FastSweepCallback callback;
  callback.impl = this;
  callback.triggers = &sweptTriggerPairs;
  const auto sweepColliders = [&](BodySlot& body, const btTransform& from, const btTransform& to) {
    for (size_t child = 0; child < body.compoundChildren.size(); ++child) {
      const ColliderSlot& collider = colliders[body.compoundChildren[child]];
      if (!collider.shape->isConvex()) continue;
      const btTransform local = body.compound ? body.compound->getChildTransform(static_cast<int>(child))
                                              : btTransform::getIdentity();
      callback.solid = ColliderIdOf(body.compoundChildren[child]);
      callback.from = (from * local).getOrigin();
      callback.to = (to * local).getOrigin();
      if (callback.triggersOnly) callback.m_closestHitFraction = 1.f;
      world->convexSweepTest(static_cast<const btConvexShape*>(collider.shape.get()), from * local,
                             to * local, callback);
    }
  };
  for (BodySlot* bodyPtr : MovingBodies()) {
    BodySlot& body = *bodyPtr;
    if (body.type != BodyType::Dynamic || body.sweepThreshold <= 0.f) continue;
    const btTransform now = body.rigid->getWorldTransform();
    const btVector3 motion = now.getOrigin() - body.previous.getOrigin();
    const float distance = motion.length();
    if (distance <= body.sweepThreshold) continue;
    callback.self = body.rigid.get();
    callback.motion = motion;
    callback.triggersOnly = false;
    callback.m_closestHitFraction = 1.f;
    callback.hitNormal = btVector3(0, 0, 0);
    callback.hitObject = nullptr;
    callback.halfThickness = body.sweepThreshold;
    const size_t firstTrigger = sweptTriggerPairs.size();
    sweepColliders(body, body.previous, now);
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
    world->updateSingleAabb(body.rigid.get());
    // Stopped within its own half thickness: its contacts show what it touches.
    if (travelled <= body.sweepThreshold) continue;
    callback.triggersOnly = true;
    sweepColliders(body, body.previous, clamped);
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

void PhysicsWorld::Impl::CollectTouchingPairs() {
  SweepFastBodies();
  currentPairs.clear();
  const int manifoldCount = dispatcher->getNumManifolds();
  for (int m = 0; m < manifoldCount; ++m) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
    const int points = manifold->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* objectA = manifold->getBody0();
    const btCollisionObject* objectB = manifold->getBody1();
    // A body switched off touches nothing, even through a pair the broadphase has yet to drop.
    if ((objectA->getUserIndex3() | objectB->getUserIndex3()) & ObjectRole::Disabled) continue;
    const bool trigger = IsTriggerObject(objectA) || IsTriggerObject(objectB);
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      const ColliderId a = ResolveCollider(objectA, point.m_index0);
      const ColliderId b = ResolveCollider(objectB, point.m_index1);
      if (!a.IsValid() || !b.IsValid()) continue;
      currentPairs.push_back(MakePair(a, b, trigger, point.getDistance() <= kTouchDistance,
                                      (point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f,
                                      point.m_normalWorldOnB));
    }
  }
  currentPairs.insert(currentPairs.end(), sweptTriggerPairs.begin(), sweptTriggerPairs.end());

  // One entry per pair; it touches if any of its points does (the first touching point is kept).
  std::stable_sort(currentPairs.begin(), currentPairs.end(),
                   [](const TouchingPair& x, const TouchingPair& y) {
                     return x.SameAs(y) ? x.touching > y.touching : x < y;
                   });
  currentPairs.erase(std::unique(currentPairs.begin(), currentPairs.end(),
                                 [](const TouchingPair& x, const TouchingPair& y) { return x.SameAs(y); }),
                     currentPairs.end());
  // Walk both sorted lists: a touching pair not there before is new; a merely close pair survives
  // only if it was touching before.
  size_t kept = 0, before = 0;
  for (const TouchingPair& pair : currentPairs) {
    while (before < previousPairs.size() && previousPairs[before] < pair) ++before;
    const bool wasTouching = before < previousPairs.size() && previousPairs[before].SameAs(pair);
    if (pair.touching && !wasTouching) newPairs.push_back(pair);
    if (pair.touching || wasTouching) currentPairs[kept++] = pair;
  }
  currentPairs.resize(kept);
  std::swap(previousPairs, currentPairs);
}

void PhysicsWorld::Impl::DispatchNewPairs() {
  std::vector<TouchingPair> pairs;
  pairs.swap(newPairs);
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
