// The component layer over the physics world: bodies follow objects, events reach components.
#include <gtest/gtest.h>

#include "engine/core/mesh_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

class EventLog : public Component {
  GF_COMPONENT(EventLog)
 public:
  int contacts = 0, triggers = 0;
  SceneObject* lastOther = nullptr;
  glm::vec3 lastRelativeVelocity{0.f};
  bool disableOtherOnTrigger = false;
  bool destroyOtherOnTrigger = false;

 protected:
  void OnContact(const Contact& c) override {
    ++contacts;
    lastOther = c.object;
    lastRelativeVelocity = c.relativeVelocity;
  }
  void OnTriggerEntry(const TriggerHit& h) override {
    ++triggers;
    lastOther = h.object;
    if (disableOtherOnTrigger) h.object->Activate(false);
    if (destroyOtherOnTrigger) h.object->scene().Destroy(*h.object);
  }
};
void EventLog::Reflect(TypeBuilder<EventLog>&) {}

// Shows a unit cube scaled by `extent`: stands in for a mesh renderer.
class CubeMesh : public Component, public MeshSource {
  GF_COMPONENT(CubeMesh)
 public:
  MeshShape shape;
  const MeshShape* GetMeshShape() const override { return &shape; }
};
void CubeMesh::Reflect(TypeBuilder<CubeMesh>&) {}

struct PhysicsScene : ::testing::Test {
  testing::LiveScene live;
  PhysicsSystem* physics = live.engine.AddSystem(std::make_unique<PhysicsSystem>());

  SceneObject* Box(const std::string& name, glm::vec3 pos, glm::vec3 size, bool dynamic,
                   SceneObject* parent = nullptr) {
    SceneObject* o = live.scene->CreateObject(name, parent);
    o->transform().SetPosition(pos);
    o->Attach<BoxCollider>()->SetSize(size);
    if (dynamic) o->Attach<RigidBody>();
    return o;
  }
};

TEST_F(PhysicsScene, DroppedBoxComesToRestOnTheFloorAndItsObjectFollows) {
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  SceneObject* box = Box("Box", {0, 3, 0}, {1, 1, 1}, true);
  live.Frames(240);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
  EXPECT_TRUE(box->Find<RigidBody>()->IsSleeping() ||
              glm::length(box->Find<RigidBody>()->velocity()) < 0.05f);
}

TEST_F(PhysicsScene, ContactReachesComponentsOfBothSidesOnceWithTheImpactVelocity) {
  SceneObject* floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  SceneObject* box = Box("Box", {0, 2, 0}, {1, 1, 1}, true);
  auto* floorLog = floor->Attach<EventLog>();
  auto* boxLog = box->Attach<EventLog>();
  live.Frames(180);
  EXPECT_EQ(floorLog->contacts, 1);
  EXPECT_EQ(boxLog->contacts, 1);
  EXPECT_EQ(floorLog->lastOther, box);
  EXPECT_LT(floorLog->lastRelativeVelocity.y, -3.f) << "the box struck the floor falling";
}

TEST_F(PhysicsScene, TriggerEntryOnceAndADeactivatingHandlerIsSafe) {
  SceneObject* gate = Box("Gate", {0, 0, 5}, {4, 4, 0.2f}, false);
  gate->Find<BoxCollider>()->SetTrigger(true);
  auto* gateLog = gate->Attach<EventLog>();
  gateLog->disableOtherOnTrigger = true;
  SceneObject* bullet = live.scene->CreateObject("Bullet");
  bullet->Attach<SphereCollider>()->radius = 0.1f;
  auto* rb = bullet->Attach<RigidBody>();
  rb->SetGravity(false);
  rb->SetVelocity({0, 0, 200});
  live.Frames(10);
  EXPECT_EQ(gateLog->triggers, 1);
  EXPECT_FALSE(bullet->IsActive());
}

// Two gates overlap, so a bullet enters both in the same step. The first gate to hear of it takes
// the bullet away; the second pair must not be reported, whether the bullet was switched off or
// only marked for destruction (which waits for the end of the frame).
TEST_F(PhysicsScene, BulletTakenByAnEarlierHandlerOfTheStepReachesNoLaterPair) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "deactivated");
    testing::LiveScene fresh;
    fresh.engine.AddSystem(std::make_unique<PhysicsSystem>());
    std::vector<EventLog*> gates;
    for (float z : {5.f, 5.05f}) {
      SceneObject* gate = fresh.scene->CreateObject("Gate");
      gate->transform().SetPosition({0, 0, z});
      gate->Attach<BoxCollider>()->SetSize({4, 4, 0.2f});
      gate->Find<BoxCollider>()->SetTrigger(true);
      auto* log = gate->Attach<EventLog>();
      (destroy ? log->destroyOtherOnTrigger : log->disableOtherOnTrigger) = true;
      gates.push_back(log);
    }
    SceneObject* bullet = fresh.scene->CreateObject("Bullet");
    bullet->Attach<SphereCollider>()->radius = 0.1f;
    auto* rb = bullet->Attach<RigidBody>();
    rb->SetGravity(false);
    rb->SetVelocity({0, 0, 200});
    fresh.Frames(10);
    EXPECT_EQ(gates[0]->triggers + gates[1]->triggers, 1);
  }
}

TEST_F(PhysicsScene, DisabledColliderStopsReporting) {
  SceneObject* floor = Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  floor->Find<BoxCollider>()->SetEnabled(false);
  SceneObject* box = Box("Box", {0, 1, 0}, {1, 1, 1}, true);
  auto* log = box->Attach<EventLog>();
  live.Frames(60);
  EXPECT_EQ(log->contacts, 0);
  EXPECT_LT(box->transform().position().y, -1.f) << "fell through the disabled floor";
}

TEST_F(PhysicsScene, BodyAddedAtRunTimeTakesOverTheStaticColliderAndFalls) {
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  SceneObject* piece = Box("Piece", {0, 5, 0}, {1, 1, 1}, false);
  live.Frames(10);
  EXPECT_NEAR(piece->transform().position().y, 5.f, 1e-4f) << "static until it has a body";
  piece->Attach<RigidBody>();
  live.Frames(200);
  EXPECT_NEAR(piece->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsScene, FrozenAndKinematicBodiesIgnoreExplosionsButDynamicOnesArePushed) {
  SceneObject* free = Box("Free", {2, 0, 0}, {1, 1, 1}, true);
  SceneObject* frozen = Box("Frozen", {-2, 0, 0}, {1, 1, 1}, true);
  SceneObject* kinematic = Box("Kinematic", {0, 0, 2}, {1, 1, 1}, true);
  for (SceneObject* o : {free, frozen, kinematic}) o->Find<RigidBody>()->SetGravity(false);
  frozen->Find<RigidBody>()->SetConstraints(Freeze::All);
  kinematic->Find<RigidBody>()->SetKinematic(true);
  live.Frames(1);
  for (SceneObject* o : {free, frozen, kinematic})
    o->Find<RigidBody>()->AddExplosionForce(500.f, {0, 0, 0}, 10.f, 0.f);
  live.Frames(10);
  EXPECT_GT(free->transform().position().x, 2.1f);
  EXPECT_NEAR(frozen->transform().position().x, -2.f, 1e-4f);
  EXPECT_NEAR(kinematic->transform().position().z, 2.f, 1e-4f);
}

TEST_F(PhysicsScene, ObjectsMovedByCodeCarryTheirBodiesAndRaysFollowLayers) {
  SceneObject* wall = Box("Wall", {0, 0, 5}, {4, 4, 0.2f}, false);
  live.Frames(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(live.engine, {0, 0, 0}, {0, 0, 1}, 20.f, -1, hit));
  EXPECT_EQ(hit.object, wall);
  EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
  wall->transform().SetPosition({0, 0, 8});
  ASSERT_TRUE(Physics::Raycast(live.engine, {0, 0, 0}, {0, 0, 1}, 20.f, -1, hit));
  EXPECT_NEAR(hit.distance, 7.9f, 1e-3f);
  wall->SetLayer(3);
  EXPECT_FALSE(Physics::Raycast(live.engine, {0, 0, 0}, {0, 0, 1}, 20.f, ~(1 << 3), hit));
  EXPECT_EQ(Physics::OverlapSphere(live.engine, {0, 0, 8}, 0.5f).size(), 1u);
}

// Only what moved is placed again: moves reach bodies through a moved parent group, a sleeping body,
// and frozen ones; an object destroyed after a move is dropped from the list safely.
TEST_F(PhysicsScene, MovesByCodeReachBodiesThroughParentsSleepAndDestruction) {
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  SceneObject* group = live.scene->CreateObject("Group");
  SceneObject* resting = Box("Resting", {0, 0.5f, 0}, {1, 1, 1}, true, group);
  SceneObject* frozen = Box("Frozen", {4, 3, 0}, {1, 1, 1}, true, group);
  frozen->Find<RigidBody>()->SetConstraints(Freeze::All);
  SceneObject* doomed = Box("Doomed", {-4, 3, 0}, {1, 1, 1}, false);
  live.Frames(150);
  ASSERT_TRUE(resting->Find<RigidBody>()->IsSleeping());

  group->transform().SetPosition({0, 0, 6});
  doomed->transform().SetPosition({-4, 3, 6});
  live.scene->Destroy(*doomed);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(live.engine, {4, 3, 0}, {0, 0, 1}, 20.f, -1, hit));
  EXPECT_EQ(hit.object, frozen);
  EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
  live.Frames(10);
  EXPECT_NEAR(resting->transform().position().z, 6.f, 0.01f);
  EXPECT_NEAR(resting->transform().position().y, 0.5f, 0.05f) << "placed, then rests on the floor again";
  EXPECT_NEAR(frozen->transform().position().y, 3.f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast(live.engine, {-4, 3, 0}, {0, 0, 1}, 20.f, -1, hit));
}

TEST_F(PhysicsScene, BoxAddedAtRunTimeFitsTheMeshBoundsAndChildCollidersJoinTheBody) {
  SceneObject* o = live.scene->CreateObject("Crate");
  auto* mesh = o->Attach<CubeMesh>();
  mesh->shape.boundsMin = {-1, 0, -0.5f};
  mesh->shape.boundsMax = {1, 2, 0.5f};
  auto* box = o->Attach<BoxCollider>();
  EXPECT_EQ(box->size, glm::vec3(2, 2, 1));
  EXPECT_EQ(box->center, glm::vec3(0, 1, 0));

  SceneObject* body = live.scene->CreateObject("Body");
  body->Attach<RigidBody>();
  SceneObject* part = Box("Part", {0, 0, 1}, {1, 1, 1}, false, body);
  live.Frames(2);  // the first fixed step builds it
  EXPECT_EQ(part->Find<BoxCollider>()->attachedRigidBody(), body->Find<RigidBody>());
  EXPECT_EQ(physics->world().GetBody(part->Find<BoxCollider>()->colliderId()),
            body->Find<RigidBody>()->bodyId());
}

}  // namespace
}  // namespace gf::engine

namespace gf::engine {
namespace {

// A pooled copy going back: its body stays in the world, off, and the same body comes back.
TEST_F(PhysicsScene, AnInactiveObjectsBodyWaitsOffInTheWorldAndComesBackAsItsComponentSays) {
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  SceneObject* copy = Box("Copy", {0, 0.5f, 0}, {1, 1, 1}, true);
  auto* rb = copy->Find<RigidBody>();
  auto* box = copy->Find<BoxCollider>();
  live.Frames(2);
  const BodyId body = rb->bodyId();
  const ColliderId collider = box->colliderId();
  const int bodies = physics->world().GetStats().bodies;

  copy->Activate(false);
  live.Frames(1);
  EXPECT_EQ(physics->world().GetStats().bodies, bodies);
  EXPECT_FALSE(physics->world().IsBodyEnabled(body));
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(live.engine, {-3, 0.5f, 0}, {1, 0, 0}, 6.f, -1, hit));
  // Changed while off: the component's values hold when it comes back.
  copy->transform().SetPosition({4, 0.5f, 0});
  rb->SetKinematic(true);
  rb->SetVelocity({0, 0, 3});
  box->size = {2, 1, 1};
  copy->Activate(true);
  live.Frames(1);
  EXPECT_EQ(rb->bodyId(), body) << "the same body, switched on in place";
  EXPECT_TRUE(physics->world().IsKinematic(body));
  EXPECT_NE(box->colliderId(), collider) << "a new size builds the collider again";
  EXPECT_EQ(physics->world().GetBoxSize(box->colliderId()), glm::vec3(2, 1, 1));
  ASSERT_TRUE(Physics::Raycast(live.engine, {4, 3, 0}, {0, -1, 0}, 6.f, -1, hit));
  EXPECT_EQ(hit.object, copy);

  // Unchanged, it comes back with its collider as it was.
  copy->Activate(false);
  copy->Activate(true);
  live.Frames(1);
  EXPECT_EQ(box->colliderId(), physics->world().GetColliders(body)[0]);
  EXPECT_EQ(physics->world().GetColliders(body).size(), 1u);
}

// A building's pieces: given their bodies and hidden at once, they wait off with their colliders
// already made, so showing them (or a pooled copy, wherever it went meanwhile) makes nothing new.
TEST_F(PhysicsScene, ABodyHiddenAsItIsMadeWaitsOffWithItsCollidersBuiltAndComesBackWithThem) {
  Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false);
  SceneObject* group = live.scene->CreateObject("Pieces");
  SceneObject* piece = Box("Piece", {0, 3, 0}, {1, 1, 1}, true, group);
  auto* rb = piece->Find<RigidBody>();
  auto* box = piece->Find<BoxCollider>();
  rb->SetConstraints(Freeze::All);
  group->Activate(false);  // before any step
  const ColliderId collider = box->colliderId();
  ASSERT_TRUE(physics->world().IsAlive(collider));
  EXPECT_EQ(physics->world().GetBody(collider), rb->bodyId());
  EXPECT_FALSE(physics->world().IsBodyEnabled(rb->bodyId()));
  live.Frames(1);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(live.engine, {0, 6, 0}, {0, -1, 0}, 4.f, -1, hit)) << "off while hidden";

  piece->transform().SetPosition({1, 3, 0});
  piece->transform().SetEulerDegrees({0, 33, 0});
  group->Activate(true);
  live.Frames(1);
  EXPECT_EQ(box->colliderId(), collider) << "the same collider, moved and turned with its body";
  ASSERT_TRUE(Physics::Raycast(live.engine, {1, 6, 0}, {0, -1, 0}, 4.f, -1, hit));
  EXPECT_EQ(hit.object, piece);
  rb->SetConstraints(Freeze::None);
  live.Frames(90);
  EXPECT_NEAR(piece->transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsScene, ACollidersSwitchedOffOrGoneWhileItsBodyWasOffDoNotComeBackWithIt) {
  SceneObject* copy = Box("Copy", {0, 0.5f, 0}, {1, 1, 1}, true);
  SceneObject* wing = Box("Wing", {2, 0.5f, 0}, {1, 1, 1}, false, copy);
  SceneObject* tail = Box("Tail", {-2, 0.5f, 0}, {1, 1, 1}, false, copy);
  live.Frames(2);
  const BodyId body = copy->Find<RigidBody>()->bodyId();
  ASSERT_EQ(physics->world().GetColliders(body).size(), 3u);
  copy->Activate(false);
  wing->Activate(false);                     // stays off when its parent comes back
  tail->Detach(*tail->Find<BoxCollider>());  // gone at the end of the frame
  live.Frames(1);
  copy->Activate(true);
  live.Frames(1);
  ASSERT_EQ(physics->world().GetColliders(body).size(), 1u);
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(live.engine, {2, 3, 0}, {0, -1, 0}, 6.f, -1, hit));
  EXPECT_FALSE(Physics::Raycast(live.engine, {-2, 3, 0}, {0, -1, 0}, 6.f, -1, hit));
  // Destroyed while off, the body leaves the world with its component.
  copy->Activate(false);
  live.scene->Destroy(*copy);
  live.Frames(1);
  EXPECT_FALSE(physics->world().IsAlive(body));
}

// Physics keeps an object's body on its transform to place it when the object moves: a body taken
// off (at once, or only at the frame's end) or made again must leave the object placed as it moves.
TEST_F(PhysicsScene, AnObjectWhoseBodyWasTakenOffOrMadeAgainIsStillPlacedWhereItMoves) {
  enum class Then { DetachedAFrameBefore, DetachedInTheSameFrame, DetachedAndAttachedAgain };
  for (const Then then :
       {Then::DetachedAFrameBefore, Then::DetachedInTheSameFrame, Then::DetachedAndAttachedAgain}) {
    SCOPED_TRACE(static_cast<int>(then));
    SceneObject* crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1}, true);
    crate->Find<RigidBody>()->SetKinematic(true);
    live.Frames(2);
    crate->Detach(*crate->Find<RigidBody>());
    if (then != Then::DetachedInTheSameFrame) live.Frames(3);
    if (then == Then::DetachedAndAttachedAgain) {
      crate->Attach<RigidBody>()->SetKinematic(true);
      live.Frames(3);
    }
    crate->transform().SetPosition({5, 0.5f, 0});
    live.Frames(2);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(live.engine, {0, 3, 0}, {0, -1, 0}, 6.f, -1, hit)) << "left where it was";
    ASSERT_TRUE(Physics::Raycast(live.engine, {5, 3, 0}, {0, -1, 0}, 6.f, -1, hit)) << "not where it went";
    EXPECT_EQ(hit.object, crate);
    live.scene->Destroy(*crate);
    live.Frames(1);
  }
}

// A limp guard: bodies one below the other, and things without a body below them. Whatever moves
// each step (both bodies, or only the lower one while the upper is held), what hangs below the
// lower body stands where that body's pose puts it, although its world placement was read (and so
// kept) just before each step.
TEST_F(PhysicsScene, WhatHangsBelowBodiesOneBelowAnotherFollowsTheLowestBodyThatMoved) {
  for (const bool upperHeld : {false, true}) {
    SCOPED_TRACE(upperHeld ? "upper body held" : "both bodies falling");
    SceneObject* hips = Box("Hips", {0, 6, 0}, {1, 0.5f, 1}, true);
    if (upperHeld) hips->Find<RigidBody>()->SetConstraints(Freeze::All);
    SceneObject* spine = Box("Spine", {1.5f, 7, 0}, {0.4f, 1, 0.4f}, true, hips);
    spine->Find<RigidBody>()->SetAngularVelocity({0, 90, 40});
    SceneObject* arm = live.scene->CreateObject("Arm", spine);
    arm->transform().SetLocalPosition({0.5f, 0.2f, 0});
    SceneObject* hand = live.scene->CreateObject("Hand", arm);
    hand->transform().SetLocalPosition({0, -0.6f, 0.1f});
    const glm::vec3 handInSpine{0.5f, -0.4f, 0.1f};
    // Falling beside them, so that bodies of several depths are read back in each step.
    SceneObject* crate = Box("Crate", {-3, 6, 0}, {1, 1, 1}, true);
    for (int frame = 0; frame < 40; ++frame) {
      for (const SceneObject* o : {arm, hand}) {
        (void)o->transform().position();
        (void)o->transform().rotation();
        (void)o->transform().WorldToLocalPoint({1, 2, 3});
      }
      live.Frames(1);
      const Pose pose = physics->world().GetPose(spine->Find<RigidBody>()->bodyId());
      const glm::vec3 expected = pose.position + pose.rotation * handInSpine;
      const glm::vec3 at = hand->transform().position();
      ASSERT_LT(glm::length(at - expected), 1e-4f) << "frame " << frame;
      ASSERT_LT(glm::length(hand->transform().WorldToLocalPoint(expected)), 1e-4f) << "frame " << frame;
      ASSERT_GT(std::abs(glm::dot(hand->transform().rotation(), pose.rotation)), 1.f - 1e-5f)
          << "frame " << frame;
    }
    EXPECT_LT(spine->transform().position().y, 6.f) << "the lower body fell";
    live.scene->Destroy(*hips);
    live.scene->Destroy(*crate);
    live.Frames(1);
  }
}

}  // namespace
}  // namespace gf::engine
