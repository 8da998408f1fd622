#include "engine/physics/physics_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"

namespace gf::engine {

namespace {
int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// Bakes the object's scale into a shape described in the object's own space.
void ScaleShape(ColliderDef& def, const glm::vec3& scale) {
  const glm::vec3 s = glm::abs(scale);
  def.center *= scale;
  def.size *= s;
  def.radius *= std::max({s.x, s.y, s.z});
  for (glm::vec3& p : def.points) p *= scale;
}

// False once an earlier handler of this step has switched the collider off or asked for it, or an
// object above it, to be destroyed: destruction waits for the end of the frame, events do not.
bool StillTakesPart(const Collider& c) {
  if (c.isDestroyed() || !c.IsLive()) return false;
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (t->object().isDestroyed()) return false;
  return true;
}

// Calls a hook on every component of the collider's object, and of its body's object when the
// body sits higher up.
template <class Fn>
void DeliverTo(Collider& self, RigidBody* selfRb, Fn&& deliver) {
  SceneObject* objects[2] = {&self.object(), nullptr};
  if (selfRb && &selfRb->object() != &self.object()) objects[1] = &selfRb->object();
  for (SceneObject* o : objects) {
    if (!o) continue;
    const auto& comps = o->components();
    for (size_t i = 0; i < comps.size(); ++i) deliver(*comps[i]);
  }
}
}  // namespace

PhysicsSystem::PhysicsSystem(PhysicsWorldDef def) {
  world_ = std::make_unique<PhysicsWorld>(std::move(def));
  world_->SetContactListener(this);
  depthStarts_.reserve(64);  // the read-back's depths: object trees deeper than that grow it once
}

PhysicsSystem::~PhysicsSystem() {
  world_->SetContactListener(nullptr);
}

Collider* PhysicsSystem::ColliderOf(ColliderId id) const {
  return world_->IsAlive(id) ? static_cast<Collider*>(world_->GetColliderUserData(id)) : nullptr;
}

RigidBody* PhysicsSystem::BodyOf(BodyId id) const {
  return world_->IsAlive(id) ? static_cast<RigidBody*>(world_->GetBodyUserData(id)) : nullptr;
}

void PhysicsSystem::AddBody(RigidBody& rb) {
  if (world_->IsAlive(rb.body_) && !world_->IsBodyEnabled(rb.body_)) {
    EnableBody(rb);
    return;
  }
  Transform& t = rb.transform();
  BodyDef def;
  def.type = rb.kinematic ? BodyType::Kinematic : BodyType::Dynamic;
  def.position = t.position();
  def.rotation = t.rotation();
  def.mass = rb.mass > 0.f ? rb.mass : 1.f;
  def.velocity = rb.pendingVelocity_;
  def.angularVelocityDeg = rb.pendingAngularVelocity_;
  def.gravity = rb.gravity;
  def.freeze = static_cast<uint8_t>(rb.constraints & Freeze::All);
  def.layer = rb.object().layer();
  def.linearDamping = std::clamp(rb.linearDamping, 0.f, 1.f);
  def.angularDamping = std::clamp(rb.angularDamping, 0.f, 1.f);
  def.sleep = {.speed = std::max(rb.sleepSpeed, 0.f),
               .spinDeg = std::max(rb.sleepSpinDeg, 0.f),
               .after = rb.sleepAfter,
               .settle = rb.settleWhenStill};
  def.family = rb.family_;
  def.userData = &rb;
  if (world_->IsAlive(rb.body_)) RemoveBody(rb);
  rb.body_ = world_->CreateBody(def);
  if (!rb.body_.IsValid()) return;
  MakeRoomForBodies();
  rb.syncedVersion_ = t.version();
  t.Watch(*this);
  t.SetWatchedBy(&rb);
  QueueCollidersOf(rb);
}

// Switched on again as the body its component describes now: what code changed on the component
// while it was off takes effect, as it did when a body was made at every activation.
void PhysicsSystem::EnableBody(RigidBody& rb) {
  const BodyId id = rb.body_;
  Transform& t = rb.transform();
  world_->SetKinematic(id, rb.kinematic);
  if (const float mass = rb.mass > 0.f ? rb.mass : 1.f; world_->GetMass(id) != mass)
    world_->SetMass(id, mass);
  if (world_->UsesGravity(id) != rb.gravity) world_->SetGravity(id, rb.gravity);
  if (const auto freeze = static_cast<uint8_t>(rb.constraints & Freeze::All); world_->GetFreeze(id) != freeze)
    world_->SetFreeze(id, freeze);
  world_->SetLayer(id, rb.object().layer());
  world_->SetFamily(id, rb.family_);
  world_->SetDamping(id, std::clamp(rb.linearDamping, 0.f, 1.f), std::clamp(rb.angularDamping, 0.f, 1.f));
  // The component's sleep fields; what only the world sets (the in-place bounds) stays as it is.
  SleepDef sleep = world_->GetSleep(id);
  sleep.speed = std::max(rb.sleepSpeed, 0.f);
  sleep.spinDeg = std::max(rb.sleepSpinDeg, 0.f);
  sleep.after = rb.sleepAfter > 0.f ? rb.sleepAfter : SleepDef{}.after;
  sleep.settle = rb.settleWhenStill;
  world_->SetSleep(id, sleep);
  if (t.version() != rb.syncedVersion_) {
    world_->SetPose(id, {t.position(), t.rotation()});
    rb.syncedVersion_ = t.version();
  }
  world_->SetBodyEnabled(id, true);
  world_->SetVelocity(id, rb.pendingVelocity_);
  world_->SetAngularVelocityDeg(id, rb.pendingAngularVelocity_);
  switchedOn_.push_back(id);
}

void PhysicsSystem::DeactivateBody(RigidBody& rb) {
  // The whole object going inactive (a copy back in its pool): the body waits, off, in the world.
  if (world_->IsAlive(rb.body_) && !rb.object().IsActiveInTree() && !world_->HasJoints(rb.body_)) {
    world_->SetBodyEnabled(rb.body_, false);
    if (!buildWhenOff_.empty()) BuildCollidersWaitingForOff(false);
    return;
  }
  RemoveBody(rb);
}

void PhysicsSystem::RemoveBody(RigidBody& rb) {
  if (!world_->IsAlive(rb.body_)) {
    rb.body_ = {};
    return;
  }
  std::vector<Collider*>& carried = colliderScratch_;
  carried.clear();
  for (ColliderId id : world_->GetColliders(rb.body_))
    if (Collider* c = ColliderOf(id)) carried.push_back(c);
  world_->RemoveBody(rb.body_);
  rb.body_ = {};
  if (rb.transform().watchedBy() == &rb) rb.transform().SetWatchedBy(nullptr);
  Unwatch(rb.transform());
  // What it carried becomes static, or joins a body further up, at the next step.
  for (Collider* c : carried) {
    c->collider_ = {};
    QueueCollider(*c);
  }
  carried.clear();
}

void PhysicsSystem::QueueCollider(Collider& c) {
  if (!buildWhenOff_.empty()) std::erase(buildWhenOff_, &c);
  if (c.queued_) return;
  c.queued_ = true;
  c.queueIndex_ = queue_.size();
  // Each collider is queued once, and nearly every one has a slot in the world (those of hidden
  // pieces are built switched off at load): room for all of them, made as the slots are, so a
  // part breaking open in play (hundreds of pieces' colliders switched on at once) finds it.
  if (const size_t colliders = world_->ColliderSlots(); queue_.capacity() < colliders) {
    queue_.reserve(2 * colliders);
    building_.reserve(2 * colliders);
  }
  queue_.push_back(&c);
}

// Every collider whose body this now is sits at or below the body's object: the ones still queued,
// and the ones built before the body existed (as static geometry or on a body further up).
void PhysicsSystem::QueueCollidersOf(RigidBody& rb) {
  std::vector<Collider*>& found = colliderScratch_;
  found.clear();
  rb.object().FindAllInChildren<Collider>(found, false);
  for (Collider* c : found)
    if (c->IsLive() && c->attachedRigidBody() == &rb) QueueCollider(*c);
  found.clear();
}

void PhysicsSystem::BuildSwitchedOff(Collider& c) {
  if (inStep_ || c.enabled() || c.isDestroyed() || c.queued_ || world_->IsAlive(c.collider_)) return;
  if (!c.object().IsActiveInTree()) return;
  RigidBody* rb = c.attachedRigidBody();
  if (!rb || !world_->IsAlive(rb->body_)) return;
  BuildCollider(c, rb, false);
}

void PhysicsSystem::DropCollider(Collider& c) {
  if (world_->IsAlive(c.collider_)) world_->RemoveCollider(c.collider_);
  if (world_->IsAlive(c.staticBody_)) {
    world_->RemoveBody(c.staticBody_);
    Unwatch(c.transform());
  }
  c.collider_ = {};
  c.staticBody_ = {};
}

// The body that keeps a collider, switched off, while their objects are inactive: the nearest
// body at or above it whose object is going inactive too (so its body waits in the world, off).
RigidBody* PhysicsSystem::KeeperWhileOff(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent()) {
    RigidBody* rb = t->object().Find<RigidBody>();
    if (!rb) continue;
    const bool kept = rb->enabled() && !rb->isDestroyed() && world_->IsAlive(rb->body_) &&
                      !rb->object().IsActiveInTree() && !world_->HasJoints(rb->body_);
    return kept ? rb : nullptr;
  }
  return nullptr;
}

void PhysicsSystem::DeactivateCollider(Collider& c) {
  // Carried by a body whose object is going inactive with it: it stays with that body, off.
  if (world_->IsAlive(c.collider_) && !world_->IsAlive(c.staticBody_)) {
    const RigidBody* rb = BodyOf(world_->GetBody(c.collider_));
    if (rb && !rb->object().IsActiveInTree()) {
      if (c.queued_) queue_[c.queueIndex_] = nullptr;
      c.queued_ = false;
      return;
    }
  }
  // Not built yet, on a body that stays in the world while off (a building's pieces, hidden at
  // set-up until their part breaks): built now, so that showing them later only switches the body
  // on, with nothing to make. Never inside a step, which must not change the world's shapes.
  // Its body is switched off right after it (on the same object) or was before (higher up): made
  // onto a body that is off, it wakes nothing around it.
  if (c.queued_ && !inStep_ && !world_->IsAlive(c.collider_)) {
    if (RigidBody* keeper = KeeperWhileOff(c)) {
      queue_[c.queueIndex_] = nullptr;
      c.queued_ = false;
      if (world_->IsBodyEnabled(keeper->body_))
        buildWhenOff_.push_back(&c);
      else
        BuildCollider(c, keeper);
      return;
    }
  }
  RemoveCollider(c);
}

// Those whose bodies are still on wait for them, unless `evenIfOn` (the next sync builds the
// rest, should a body not have gone off after all). A collider switched on again meanwhile is
// queued instead, one destroyed is taken off the list (RemoveCollider).
void PhysicsSystem::BuildCollidersWaitingForOff(bool evenIfOn) {
  waitingScratch_.swap(buildWhenOff_);
  for (Collider* c : waitingScratch_) {
    RigidBody* keeper = KeeperWhileOff(*c);
    if (keeper && (evenIfOn || !world_->IsBodyEnabled(keeper->body_)))
      BuildCollider(*c, keeper);
    else if (keeper)
      buildWhenOff_.push_back(c);
  }
  waitingScratch_.clear();
}

void PhysicsSystem::RemoveCollider(Collider& c) {
  if (!buildWhenOff_.empty()) std::erase(buildWhenOff_, &c);
  DropCollider(c);
  if (c.queued_) queue_[c.queueIndex_] = nullptr;
  c.queued_ = false;
}

// The read-back's lists and the moved lists hold at most every body (each watched transform has a
// body of its own): sized as bodies are made (at load), not in play.
void PhysicsSystem::MakeRoomForBodies() {
  const size_t bodies = world_->BodySlots();
  if (awake_.capacity() >= bodies) return;
  awake_.reserve(2 * bodies);
  readBack_.reserve(2 * bodies);
  readBackByDepth_.reserve(2 * bodies);
  moved_.reserve(2 * bodies);
  placing_.reserve(2 * bodies);
}

// The object's rigid body, kept on its transform while the body is in the world: what the object's
// search would give (the search skips a body already marked for destruction, which still has its
// body until its destroy hook runs, so that one is searched past as before).
RigidBody* PhysicsSystem::LiveBodyOn(const Transform& t) const {
  Component* kept = t.watchedBy();
  if (!kept) return nullptr;
  if (!kept->isDestroyed()) return static_cast<RigidBody*>(kept);
  return t.object().Find<RigidBody>();
}

void PhysicsSystem::Unwatch(Transform& t) {
  const bool listed = t.changeReported();
  t.Unwatch();
  // Still listed only while something else on the object watches it.
  if (listed && !t.changeReported()) std::erase(moved_, &t);
}

void PhysicsSystem::OnTransformChanged(Transform& t) {
  moved_.push_back(&t);
}

void PhysicsSystem::OnTransformGone(Transform& t) {
  if (t.changeReported()) std::erase(moved_, &t);
}

bool PhysicsSystem::KeepsShape(const Collider& c, BodyId body, const ColliderDef& def) const {
  return world_->IsAlive(c.collider_) && !world_->IsAlive(c.staticBody_) &&
         world_->GetBody(c.collider_) == body && world_->HasShape(c.collider_, def);
}

// A body switched on brings back the colliders it carried; those that did not come back with it
// (their component or object switched off, or gone, while it was off) leave it now.
void PhysicsSystem::DropCollidersGoneWhileOff() {
  for (BodyId body : switchedOn_) {
    if (!world_->IsAlive(body)) continue;
    idScratch_.assign(world_->GetColliders(body).begin(), world_->GetColliders(body).end());
    for (ColliderId id : idScratch_) {
      Collider* c = ColliderOf(id);
      // Still on, or kept off in the world for its component to switch on (BuildSwitchedOff).
      if (c && (c->IsLive() || (!c->enabled() && !world_->IsEnabled(id)))) continue;
      world_->RemoveCollider(id);
      if (c) c->collider_ = {};
    }
  }
  switchedOn_.clear();
  idScratch_.clear();
}

namespace {
// Empties a definition for the next collider, keeping its lists' room.
void ResetKeepingRoom(ColliderDef& def) {
  std::vector<glm::vec3> points = std::move(def.points);
  std::vector<uint32_t> indices = std::move(def.indices);
  points.clear();
  indices.clear();
  def = ColliderDef{};
  def.points = std::move(points);
  def.indices = std::move(indices);
}
}  // namespace

void PhysicsSystem::BuildCollider(Collider& c, RigidBody* rb, bool on) {
  // Described into a kept definition: a collider coming back with its body is compared, not made,
  // and its mesh's points are copied into room that is already there.
  ColliderDef& def = describing_;
  ResetKeepingRoom(def);
  if (!c.DescribeShape(def)) {
    DropCollider(c);
    if (const std::string problem = c.ShapeProblem(); !problem.empty())
      c.engine().log().Write("physics: " + c.object().Path() + ": " + problem);
    return;
  }
  def.trigger = c.trigger;
  def.material = c.material;
  def.userData = &c;
  Transform& ct = c.transform();
  ScaleShape(def, ct.worldScale());
  if (rb && world_->IsAlive(rb->body_)) {
    if (def.shape == ShapeKind::TriangleMesh && !rb->kinematic) {
      c.engine().log().Write("physics: " + c.object().Path() +
                             ": a non-convex mesh collider cannot move under physics; using its convex hull");
      def.shape = ShapeKind::ConvexHull;
      def.indices.clear();
    }
    // Placed relative to the body's object, whose scale does not apply to bodies. On the body's
    // own object it sits at the body's origin exactly, wherever the body has gone meanwhile (a
    // pooled bullet's collider comes back with its body unchanged, not rebuilt for a rounding).
    const Transform& bt = rb->transform();
    if (&bt != &ct) {
      const glm::quat inv = glm::inverse(bt.rotation());
      const glm::vec3 relPos = inv * (ct.position() - bt.position());
      const glm::quat relRot = glm::normalize(inv * ct.rotation());
      def.center = relPos + relRot * def.center;
      def.rotation = relRot * def.rotation;
    }
    // Kept off in the world until now: compared as it was built, then only switched on.
    const bool keptOff = on && world_->IsAlive(c.collider_) && !world_->IsEnabled(c.collider_);
    def.enabled = on && !keptOff;
    if (KeepsShape(c, rb->body_, def)) {  // back with its body, unchanged
      if (keptOff) world_->SetEnabled(c.collider_, true);
      return;
    }
    def.enabled = on;
    DropCollider(c);
    c.collider_ = world_->AddCollider(rb->body_, def);
  } else if (on) {
    DropCollider(c);
    BodyDef body;
    body.type = BodyType::Static;
    body.position = ct.position();
    body.rotation = ct.rotation();
    body.layer = c.object().layer();
    c.staticBody_ = world_->CreateBody(body);
    MakeRoomForBodies();
    c.collider_ = world_->AddCollider(c.staticBody_, def);
    c.syncedVersion_ = ct.version();
    ct.Watch(*this);
  }
}

void PhysicsSystem::Sync() {
  if (inStep_) return;
  if (!buildWhenOff_.empty()) BuildCollidersWaitingForOff(true);
  if (!queue_.empty()) {
    // Built from a list of its own (kept, with its storage, for the next sync): building may queue more.
    building_.swap(queue_);
    for (Collider* c : building_) {
      if (!c) continue;
      c->queued_ = false;
      if (c->IsLive()) BuildCollider(*c, c->attachedRigidBody());
    }
    building_.clear();
  }
  if (!switchedOn_.empty()) DropCollidersGoneWhileOff();
  PlaceMovedBodies();
}

// Only the objects that moved or changed layer since the last sync.
void PhysicsSystem::PlaceMovedBodies() {
  if (moved_.empty()) return;
  // Placed from a list of its own (kept, with its storage, for the next sync).
  std::vector<Transform*>& moved = placing_;
  moved.swap(moved_);
  std::vector<Collider*>& colliders = placeScratch_;
  for (Transform* t : moved) {
    t->ClearChanged();
    SceneObject& o = t->object();
    if (RigidBody* rb = LiveBodyOn(*t); rb && world_->IsAlive(rb->body_)) {
      if (t->version() != rb->syncedVersion_) {
        world_->SetPose(rb->body_, {t->position(), t->rotation()});
        rb->syncedVersion_ = t->version();
      }
      if (world_->GetLayer(rb->body_) != o.layer()) world_->SetLayer(rb->body_, o.layer());
      // The object's colliders are its body's (the colliders queued for it were built above).
      continue;
    }
    colliders.clear();
    o.FindAll<Collider>(colliders);
    for (Collider* c : colliders) {
      if (!world_->IsAlive(c->staticBody_)) continue;
      if (t->version() != c->syncedVersion_) {
        world_->SetPose(c->staticBody_, {t->position(), t->rotation()});
        c->syncedVersion_ = t->version();
      }
      if (world_->GetLayer(c->staticBody_) != o.layer()) world_->SetLayer(c->staticBody_, o.layer());
    }
  }
  moved.clear();
}

void PhysicsSystem::ReadBackDynamicBodies() {
  world_->CollectMovedBodies(awake_);
  readBack_.clear();
  bool mixedDepths = false;
  int deepest = 0;
  for (BodyId id : awake_) {
    auto* rb = static_cast<RigidBody*>(world_->GetBodyUserData(id));
    if (!rb || rb->kinematic) continue;
    const int depth = Depth(rb->transform());
    mixedDepths = mixedDepths || (!readBack_.empty() && depth != readBack_.front().depth);
    deepest = std::max(deepest, depth);
    readBack_.push_back({.body = rb, .depth = depth});
  }
  // Parents move before children, so a child body's pose is not dragged off by its parent's: the
  // bodies go shallowest first, those as deep in the order found (bodies all as deep, such as a
  // part's pieces, are in that order already). A counting sort: the depths are few and small.
  if (mixedDepths) {
    depthStarts_.assign(static_cast<size_t>(deepest) + 2, 0);
    for (const ReadBack& entry : readBack_) ++depthStarts_[static_cast<size_t>(entry.depth) + 1];
    for (size_t d = 1; d < depthStarts_.size(); ++d) depthStarts_[d] += depthStarts_[d - 1];
    readBackByDepth_.resize(readBack_.size());
    for (const ReadBack& entry : readBack_)
      readBackByDepth_[depthStarts_[static_cast<size_t>(entry.depth)]++] = entry;
    readBack_.swap(readBackByDepth_);
  }
  const size_t movedBefore = moved_.size();
  ++readBackPass_;
  for (const ReadBack& entry : readBack_) {
    RigidBody* rb = entry.body;
    Transform& t = rb->transform();
    const size_t listed = moved_.size();
    const bool wasListed = t.changeReported();
    const Pose pose = world_->GetPose(rb->body_);
    const uint64_t versionBefore = t.version();
    // A limp guard's bones are bodies one below the other: the hips' move has marked all below
    // them moved, and nothing below has been read since (those deeper come later), so the spine's
    // own move need not mark them all again, nor the arms' theirs.
    if (mixedDepths && !t.children().empty() && MovedAboveInThisReadBack(t))
      t.SetPositionAndRotationBelowMoved(pose.position, pose.rotation);
    else
      t.SetPositionAndRotation(pose.position, pose.rotation);
    if (t.version() != versionBefore) rb->movedInReadBack_ = readBackPass_;
    rb->syncedVersion_ = t.version();
    // The write's own report (made before its children's) is the body's: nothing to place.
    if (!wasListed && moved_.size() > listed && moved_[listed] == &t) {
      t.ClearChanged();
      moved_[listed] = nullptr;
    }
  }
  // What the read-back moved (the bodies, and bodies below them, which moved with them) is physics'
  // doing, not code's: nothing of it needs placing at the next sync, so it leaves the moved list.
  // (Colliders below a body belong to it, so no fixed collider is among them.)
  for (size_t i = movedBefore; i < moved_.size(); ++i) {
    Transform* t = moved_[i];
    if (!t) continue;  // a read-back body's own write, taken off above
    if (RigidBody* rb = LiveBodyOn(*t); rb && world_->IsAlive(rb->body_)) rb->syncedVersion_ = t->version();
    t->ClearChanged();
  }
  moved_.resize(movedBefore);
}

// Whether a body above the transform has moved in this read-back, marking all below it.
bool PhysicsSystem::MovedAboveInThisReadBack(const Transform& t) const {
  for (const Transform* above = t.parent(); above; above = above->parent())
    if (const Component* kept = above->watchedBy();
        kept && static_cast<const RigidBody*>(kept)->movedInReadBack_ == readBackPass_)
      return true;
  return false;
}

void PhysicsSystem::OnFixedStep(Engine&, float dt) {
  Sync();
  inStep_ = true;
  world_->Step(dt);
  inStep_ = false;
  ReadBackDynamicBodies();
}

// The body a collider was built onto is its nearest live body at or above it (the sync before the
// step saw to that): read from the world instead of searched for up the object tree, unless a
// handler of this step has switched that body off or on since.
RigidBody* PhysicsSystem::CarrierOf(const Collider& c) const {
  if (world_->IsAlive(c.collider_) && !world_->IsAlive(c.staticBody_))
    if (auto* rb = static_cast<RigidBody*>(world_->GetBodyUserData(world_->GetBody(c.collider_)));
        rb && rb->IsLive() && rb->enabled())
      return rb;
  return c.attachedRigidBody();
}

void PhysicsSystem::OnContactEnter(const CollisionEvent& e) {
  auto* self = static_cast<Collider*>(e.selfUserData);
  auto* other = static_cast<Collider*>(e.otherUserData);
  if (!self || !other || !StillTakesPart(*self) || !StillTakesPart(*other)) return;
  RigidBody* selfRb = CarrierOf(*self);
  RigidBody* otherRb = CarrierOf(*other);
  Contact contact;
  contact.collider = other;
  contact.rigidBody = otherRb;
  contact.object = &other->object();
  contact.thisCollider = self;
  contact.point = e.point;
  contact.normal = e.normal;
  // Speeds from before the step: the impact, not what the solver left of it.
  const auto before = [&](RigidBody* rb) {
    return rb ? world_->GetVelocityBeforeStep(rb->body_) : glm::vec3(0.f);
  };
  contact.relativeVelocity = before(otherRb) - before(selfRb);
  DeliverTo(*self, selfRb, [&](Component& c) { ComponentEvents::Contact(c, contact); });
}

void PhysicsSystem::OnTriggerEntry(const CollisionEvent& e) {
  auto* self = static_cast<Collider*>(e.selfUserData);
  auto* other = static_cast<Collider*>(e.otherUserData);
  if (!self || !other || !StillTakesPart(*self) || !StillTakesPart(*other)) return;
  TriggerHit hit;
  hit.collider = other;
  hit.rigidBody = CarrierOf(*other);
  hit.object = &other->object();
  hit.thisCollider = self;
  hit.point = e.point;
  DeliverTo(*self, CarrierOf(*self), [&](Component& c) { ComponentEvents::TriggerEntry(c, hit); });
}

// ---- queries ---------------------------------------------------------------------------------

void PhysicsSystem::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out) {
  out.clear();
  Sync();
  world_->OverlapSphere(center, radius, overlapScratch_);
  for (ColliderId id : overlapScratch_)
    if (Collider* c = ColliderOf(id)) out.push_back(c);
  overlapScratch_.clear();
}

namespace Physics {

bool Raycast(Engine& engine, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             int32_t layerMask, RaycastHit& hit) {
  PhysicsSystem* s = PhysicsSystem::Of(engine);
  if (!s) return false;
  s->Sync();
  auto found = s->world().Raycast(origin, direction, maxDistance, static_cast<uint32_t>(layerMask));
  if (!found) return false;
  hit.collider = s->ColliderOf(found->collider);
  hit.rigidBody = hit.collider ? hit.collider->attachedRigidBody() : nullptr;
  hit.object = hit.collider ? &hit.collider->object() : nullptr;
  hit.point = found->point;
  hit.normal = found->normal;
  hit.distance = found->distance;
  return hit.collider != nullptr;
}

std::vector<Collider*> OverlapSphere(Engine& engine, const glm::vec3& center, float radius) {
  std::vector<Collider*> out;
  OverlapSphere(engine, center, radius, out);
  return out;
}

void OverlapSphere(Engine& engine, const glm::vec3& center, float radius, std::vector<Collider*>& out) {
  out.clear();
  if (PhysicsSystem* s = PhysicsSystem::Of(engine)) s->OverlapSphere(center, radius, out);
}

int32_t NameToLayer(Engine& engine, std::string_view name) {
  PhysicsSystem* s = PhysicsSystem::Of(engine);
  return s ? s->layers().NameToLayer(name) : (name == "World" ? 0 : -1);
}

int32_t GetMask(Engine& engine, std::initializer_list<std::string_view> names) {
  PhysicsSystem* s = PhysicsSystem::Of(engine);
  return s ? static_cast<int32_t>(s->layers().MaskOf(names)) : 0;
}

}  // namespace Physics

void RegisterPhysicsTypes() {
  Register<RigidBody>();
  Register<BoxCollider>();
  Register<SphereCollider>();
  Register<MeshCollider>();
}

}  // namespace gf::engine
