// Bodies: resting, freezing, kinematic motion, sleeping and waking, handles.
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

// The starting spin makes the box land tilted, so it has to topple flat before it can settle. A
// unit cube lying flat has its centre half a unit above the floor, hence 0.5.
TEST(BodiesTest, DroppedBoxComesToRestOnTheFloor) {
  PhysicsWorld world;
  AddFloor(world);
  const Placed box = AddDynamicBox(world, {0, 3, 0}, glm::vec3(1.f), {.angularVelocityDeg = {30, 0, 45}});
  StepFor(world, 5.f);
  const Pose pose = world.GetPose(box.body);
  EXPECT_NEAR(pose.position.y, 0.5f, 0.03f);
  EXPECT_LT(glm::length(world.GetVelocity(box.body)), 0.05f);
  EXPECT_TRUE(world.IsSleeping(box.body));
}

// The entries of expectedMove are flags, not distances: 0 demands a drift under 1e-4 on that axis,
// anything else demands more than 0.5 in the positive or negative direction.
struct FreezeCase {
  uint8_t freeze;
  glm::vec3 expectedMove;  // 1 where the body may move after a second of gravity and sideways push
};

class FreezeTest : public testing::TestWithParam<FreezeCase> {};

// The body starts with sideways velocity and spin on every axis as well as being pushed, so a
// frozen axis has to suppress motion given at creation and not just later forces.
TEST_P(FreezeTest, FrozenAxesHoldWhateverPushesTheBody) {
  PhysicsWorld world;
  const Placed box =
      AddDynamicBox(world, {0, 10, 0}, glm::vec3(1.f),
                    {.velocity = {3, 0, 3}, .angularVelocityDeg = {90, 90, 90}, .freeze = GetParam().freeze});
  // The blast sits at the body's own height on its negative x and z side, so it pushes the same
  // way as the starting velocity instead of cancelling it.
  world.AddExplosionForce(box.body, 500.f, {-1, 10, -1}, 10.f, 0.f);
  StepFor(world, 1.f);
  const glm::vec3 moved = world.GetPose(box.body).position - glm::vec3(0, 10, 0);
  for (int axis = 0; axis < 3; ++axis) {
    if (GetParam().expectedMove[axis] == 0.f)
      EXPECT_NEAR(moved[axis], 0.f, 1e-4f) << "axis " << axis;
    else
      EXPECT_GT(std::abs(moved[axis]), 0.5f) << "axis " << axis;
  }
  // A quaternion and its negative describe the same turn, so the absolute value of w is compared;
  // 1 means the body still has its starting, unturned pose.
  if (GetParam().freeze & Freeze::Rotation) {
    const glm::quat rotation = world.GetPose(box.body).rotation;
    EXPECT_NEAR(std::abs(rotation.w), 1.f, 1e-4f);
  }
}

// The last case freezes nothing and acts as the control: it shows that the same pushes do move the
// body on all three axes, so the zeros in the other cases come from the freezing.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreezeTest,
    testing::Values(FreezeCase{Freeze::All, {0, 0, 0}}, FreezeCase{Freeze::PositionY, {1, 0, 1}},
                    FreezeCase{Freeze::PositionX | Freeze::PositionZ | Freeze::Rotation, {0, 1, 0}},
                    FreezeCase{Freeze::None, {1, 1, 1}}));

TEST(BodiesTest, FullyFrozenBodyIsHeldWhenStruck) {
  PhysicsWorld world;
  const Placed piece = AddDynamicBox(world, {0, 5, 0}, glm::vec3(1.f), {.freeze = Freeze::All});
  // The gap from the ball's underside at 7.7 to the box's top at 5.5 is 2.2 units, covered in
  // about 0.11 s at 20 units a second, so the blow falls well within the simulated second.
  AddBall(world, {0, 8, 0}, 0.3f, {.mass = 5.f, .velocity = {0, -20, 0}});
  StepFor(world, 1.f);
  EXPECT_NEAR(world.GetPose(piece.body).position.y, 5.f, 1e-4f);
  // Released: free all axes and it falls.
  world.SetFreeze(piece.body, Freeze::None);
  StepFor(world, 0.5f);
  EXPECT_LT(world.GetPose(piece.body).position.y, 4.f);
}

// Force, explosion and velocity are all applied before stepping, and the position is then compared
// exactly: a kinematic body may not drift even by a rounding error. Only SetPose moves it, and the
// new position must survive a step unchanged.
TEST(BodiesTest, KinematicBodyIgnoresForcesAndGravityButFollowsItsPose) {
  PhysicsWorld world;
  const Placed body = AddDynamicBox(world, {0, 5, 0}, glm::vec3(1.f), {.type = BodyType::Kinematic});
  world.AddForce(body.body, {1000, 0, 0});
  world.AddExplosionForce(body.body, 1000.f, {0, 4, 0}, 5.f, 0.f);
  world.SetVelocity(body.body, {0, 10, 0});
  StepFor(world, 1.f);
  EXPECT_EQ(world.GetPose(body.body).position, glm::vec3(0, 5, 0));
  world.SetPose(body.body, {{2, 5, 0}, glm::angleAxis(0.5f, glm::vec3(0, 1, 0))});
  world.Step(kStep);
  EXPECT_EQ(world.GetPose(body.body).position, glm::vec3(2, 5, 0));
}

TEST(BodiesTest, KinematicSwitchAtRunTimeTakesEffectNextStep) {
  PhysicsWorld world;
  const Placed bullet = AddBall(world, {0, 5, 0}, 0.1f, {.velocity = {10, 0, 0}});
  world.Step(kStep);
  world.SetKinematic(bullet.body, true);
  // Read after the switch but before any further step, so even one step's flight at the old
  // velocity would show as a difference.
  const glm::vec3 held = world.GetPose(bullet.body).position;
  StepFor(world, 0.5f);
  EXPECT_EQ(world.GetPose(bullet.body).position, held);
  world.SetKinematic(bullet.body, false);
  // The 10 units a second from before the switch are not kept: the ball resumes from rest and does
  // not fly on along x.
  EXPECT_EQ(world.GetVelocity(bullet.body), glm::vec3(0.f));
  StepFor(world, 0.5f);
  EXPECT_LT(world.GetPose(bullet.body).position.y, held.y - 0.5f) << "dynamic again: gravity acts";
}

TEST(BodiesTest, GravityOffKeepsABodyFloating) {
  PhysicsWorld world;
  const Placed box = AddDynamicBox(world, {0, 5, 0}, glm::vec3(1.f), {.gravity = false});
  StepFor(world, 1.f);
  // No other force acts on the box, so the tight tolerance would expose gravity leaking in on even
  // a single step.
  EXPECT_NEAR(world.GetPose(box.body).position.y, 5.f, 1e-5f);
  world.SetGravity(box.body, true);
  StepFor(world, 0.5f);
  EXPECT_LT(world.GetPose(box.body).position.y, 4.f);
}

// With gravity off and damping at zero nothing slows the spin, so 90 degrees a second for one
// second gives a quarter turn. glm::angle returns radians, hence the conversion; the one degree of
// slack covers stepping error.
TEST(BodiesTest, AngularVelocityIsInDegreesPerSecond) {
  PhysicsWorld world;
  const Placed box =
      AddDynamicBox(world, {0, 5, 0}, glm::vec3(1.f),
                    {.angularVelocityDeg = {0, 90, 0}, .gravity = false, .angularDamping = 0.f});
  EXPECT_NEAR(world.GetAngularVelocityDeg(box.body).y, 90.f, 1e-3f);
  StepFor(world, 1.f);
  const float angle = glm::degrees(glm::angle(world.GetPose(box.body).rotation));
  EXPECT_NEAR(angle, 90.f, 1.f);
}

TEST(BodiesTest, SleepingBodiesWakeWhenPushedOrChanged) {
  PhysicsWorld world;
  AddFloor(world);
  const Placed box = AddDynamicBox(world, {0, 0.5f, 0});
  StepFor(world, 4.f);
  ASSERT_TRUE(world.IsSleeping(box.body));

  // The blast centre is one unit to the box's left and within the radius of 5, so the push goes
  // towards positive x. One step must be enough both to wake the box and to give it speed.
  world.AddExplosionForce(box.body, 200.f, {-1, 0.5f, 0}, 5.f, 0.f);
  world.Step(kStep);
  EXPECT_FALSE(world.IsSleeping(box.body));
  EXPECT_GT(world.GetVelocity(box.body).x, 1.f);

  StepFor(world, 6.f);
  ASSERT_TRUE(world.IsSleeping(box.body));
  world.SetVelocity(box.body, {0, 3, 0});
  world.Step(kStep);
  // The box rested at about 0.5, so passing 0.52 after a single step shows that setting a velocity
  // woke it; a body still asleep would not have moved.
  EXPECT_GT(world.GetPose(box.body).position.y, 0.52f);
}

TEST(BodiesTest, BodyWithItsOwnSleepTimeFallsAsleepSoonerAndBadTimesAreRefused) {
  // Declared before the world because the log callback holds a reference to it, so the list
  // outlives everything that may write to it.
  std::vector<std::string> lines;
  PhysicsWorld world({.log = [&](std::string_view line) { lines.emplace_back(line); }});
  AddFloor(world);
  const Placed quick = AddDynamicBox(world, {-2, 0.5f, 0}, glm::vec3(1.f), {.sleep = {.after = 0.25f}});
  const Placed usual = AddDynamicBox(world, {2, 0.5f, 0});
  // The two checks bracket the default sleep time: the usual box is still awake after 1 s and
  // asleep by 3 s, while the one set to 0.25 s is asleep at the first check.
  StepFor(world, 1.f);
  EXPECT_TRUE(world.IsSleeping(quick.body));
  EXPECT_FALSE(world.IsSleeping(usual.body));
  StepFor(world, 2.f);
  EXPECT_TRUE(world.IsSleeping(usual.body));

  // A refused setting must leave the earlier 0.25 s in force and log exactly one line. The rfind
  // with position 0 tests only how that line begins, so its ending may vary.
  world.SetSleep(quick.body, {.after = 0.f});
  EXPECT_FLOAT_EQ(world.GetSleep(quick.body).after, 0.25f);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("physics: sleep settings need a positive time", 0), 0u) << lines[0];
}

TEST(BodiesTest, RemovingTheSupportWakesWhatRestsOnIt) {
  PhysicsWorld world;
  const Placed platform = AddStaticBox(world, {0, 2, 0}, {4, 0.2f, 4});
  // The platform's top is at 2 + 0.1 = 2.1 and the box reaches 0.5 below its centre, so at 2.6 it
  // starts in contact and can fall asleep without a drop.
  const Placed box = AddDynamicBox(world, {0, 2.6f, 0});
  StepFor(world, 4.f);
  ASSERT_TRUE(world.IsSleeping(box.body));
  // Only the collider is switched off; the platform's body stays. If the sleeping box were not
  // woken by this, it would hang in the air at 2.6.
  world.SetEnabled(platform.collider, false);
  StepFor(world, 0.5f);
  EXPECT_LT(world.GetPose(box.body).position.y, 2.f);
}

// Removing a body also kills the handles of its colliders. Since the slot index is reused, the
// index alone cannot tell an old handle from a new one, and a write through the old handle must
// not reach the body now in that slot.
TEST(BodiesTest, HandlesOfRemovedThingsReadAsDead) {
  PhysicsWorld world;
  const Placed first = AddDynamicBox(world, {0, 0, 0});
  world.RemoveBody(first.body);
  EXPECT_FALSE(world.IsAlive(first.body));
  EXPECT_FALSE(world.IsAlive(first.collider));
  const Placed second = AddDynamicBox(world, {0, 0, 0});
  EXPECT_EQ(second.body.index, first.body.index) << "slot reused";
  EXPECT_FALSE(world.IsAlive(first.body)) << "an old handle never names the new body";
  EXPECT_TRUE(world.IsAlive(second.body));
  world.SetVelocity(first.body, {1, 0, 0});  // no-op on a dead handle
  EXPECT_EQ(world.GetVelocity(second.body), glm::vec3(0.f));
}

TEST(BodiesTest, BadDefinitionsAreRefused) {
  PhysicsWorld world;
  EXPECT_FALSE(world.CreateBody({.mass = 0.f}).IsValid());
  EXPECT_FALSE(world.CreateBody({.layer = 32}).IsValid());
  // The triangle offered to this body is well formed, so it is refused for the body's type; the
  // static ground in the next test accepts a mesh. The hull fails with two points, the sphere with
  // a zero radius, the box with a negative side.
  const BodyId dynamic = world.CreateBody({});
  EXPECT_FALSE(world
                   .AddCollider(dynamic, {.shape = ShapeKind::TriangleMesh,
                                          .points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
                                          .indices = {0, 1, 2}})
                   .IsValid());
  EXPECT_FALSE(world.AddCollider(dynamic, {.shape = ShapeKind::ConvexHull, .points = {{0, 0, 0}, {1, 0, 0}}})
                   .IsValid());
  EXPECT_FALSE(world.AddCollider(dynamic, {.shape = ShapeKind::Sphere, .radius = 0.f}).IsValid());
  EXPECT_FALSE(world.AddCollider(dynamic, {.shape = ShapeKind::Box, .size = {1, -1, 1}}).IsValid());
  // Here the body type is allowed, but index 1 points past the single vertex.
  const BodyId fixed = world.CreateBody({.type = BodyType::Static});
  EXPECT_FALSE(
      world
          .AddCollider(fixed, {.shape = ShapeKind::TriangleMesh, .points = {{0, 0, 0}}, .indices = {0, 0, 1}})
          .IsValid());
  // A refused collider must leave nothing attached to the body.
  EXPECT_TRUE(world.GetColliders(dynamic).empty());
}

TEST(BodiesTest, ConvexHullBodyRestsOnAStaticTriangleMesh) {
  PhysicsWorld world;
  // The ground is a square of two triangles, both wound so that their normals point up towards the
  // falling wedge.
  const BodyId ground = world.CreateBody({.type = BodyType::Static});
  ASSERT_TRUE(world
                  .AddCollider(ground, {.shape = ShapeKind::TriangleMesh,
                                        .points = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}},
                                        .indices = {0, 2, 1, 0, 3, 2}})
                  .IsValid());
  // A wedge whose points sit away from the body's origin: the centre of mass follows the points.
  const BodyId wedge = world.CreateBody({.position = {0, 3, 0}});
  ASSERT_TRUE(
      world
          .AddCollider(wedge, {.shape = ShapeKind::ConvexHull,
                               .points = {{2, 0, 0}, {3, 0, 0}, {2, 1, 0}, {2, 0, 1}, {3, 0, 1}, {2, 1, 1}}})
          .IsValid());
  // 2.5 is the middle of the points' extent from 2 to 3 along x. The average of the six points
  // would be 14 / 6, about 2.33, so the two are not interchangeable here.
  EXPECT_NEAR(world.GetCentreOfMass(wedge).x, 2.5f, 1e-4f);
  StepFor(world, 4.f);
  // The pose is that of the body's origin, not its centre of mass. The lowest points have y 0 in
  // the body's own space, so an upright wedge at rest reads 0.
  EXPECT_NEAR(world.GetPose(wedge).position.y, 0.f, 0.05f) << "its lowest points rest on the mesh";
}

// A thin board keeps its outer size whichever axis it is thin along: a ball dropped on it rests on
// its top face, and a ray down meets that face.
struct ThinBoardCase {
  glm::vec3 size;
  glm::vec3 eulerDegrees;  // turned so the thin axis stands up
};

class ThinBoardTest : public testing::TestWithParam<ThinBoardCase> {};

TEST_P(ThinBoardTest, BallRestsOnTheBoardsTopFace) {
  PhysicsWorld world;
  const glm::quat turn = glm::quat(glm::radians(GetParam().eulerDegrees));
  const BodyId board = world.CreateBody({.type = BodyType::Static, .position = {0, 1, 0}, .rotation = turn});
  world.AddCollider(board, {.shape = ShapeKind::Box, .size = GetParam().size});
  // The turn stands the 0.04 side upright in each case, so the top is half of that above the
  // centre at y 1. That half, 0.02, is smaller than Bullet's default collision margin of 0.04, so
  // a margin added outside the box would show up here.
  const float top = 1.f + 0.02f;
  const std::optional<RayHit> hit = world.Raycast({0.3f, 3, 0.3f}, {0, -1, 0}, 5.f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->point.y, top, 2e-3f);
  const Placed ball = AddBall(world, {0.3f, 2, 0.3f}, 0.1f);
  StepFor(world, 3.f);
  // The ball's centre rests one radius above the face, at 1.02 + 0.1 = 1.12.
  EXPECT_NEAR(world.GetPose(ball.body).position.y, top + 0.1f, 5e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThinBoardTest,
                         testing::Values(ThinBoardCase{{2, 0.04f, 2}, {0, 0, 0}},
                                         ThinBoardCase{{0.04f, 2, 2}, {0, 0, 90}},
                                         ThinBoardCase{{2, 2, 0.04f}, {90, 0, 0}}));

}  // namespace
}  // namespace gf::engine
