// Fast small bodies against thin walls and thin triggers.
#include <gtest/gtest.h>

#include <glm/gtx/rotate_vector.hpp>

#include "engine/data/layer_file.h"
#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

struct ShotCase {
  float yawDeg;    // turn of the wall about y
  float pitchDeg;  // tilt of the shot upwards
};

class FastBulletTest : public testing::TestWithParam<ShotCase> {
 protected:
  // A 0.2-thick wall 10 units ahead, turned by yaw; a 200 units/s bullet of radius 0.1 at it.
  void Fire(bool wallIsTrigger) {
    const float yaw = glm::radians(GetParam().yawDeg);
    const glm::quat turn = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
    wallBody = world.CreateBody({.type = BodyType::Static, .position = {0, 5, 10}, .rotation = turn});
    wall = world.AddCollider(wallBody,
                             {.shape = ShapeKind::Box, .size = {30, 30, 0.2f}, .trigger = wallIsTrigger});
    const glm::vec3 direction = glm::rotateX(glm::vec3(0, 0, 1), -glm::radians(GetParam().pitchDeg));
    bullet =
        AddBall(world, {0, 5, 0}, 0.1f, {.mass = 0.05f, .velocity = direction * 200.f, .gravity = false});
    world.SetContactListener(&recorder);
    wallNormal = turn * glm::vec3(0, 0, 1);
    for (int i = 0; i < 20; ++i) {
      world.Step(kStep);
      furthest =
          std::max(furthest, glm::dot(world.GetPose(bullet.body).position - glm::vec3(0, 5, 10), wallNormal));
    }
  }
  PhysicsWorld world;
  EventRecorder recorder;
  BodyId wallBody;
  ColliderId wall;
  Placed bullet;
  glm::vec3 wallNormal{0.f};
  float furthest = -1e9f;  // deepest signed distance past the wall's middle plane
};

TEST_P(FastBulletTest, WallStopsTheBulletAndReportsTheContact) {
  Fire(false);
  EXPECT_LT(furthest, 0.1f) << "the bullet went through the wall";
  EXPECT_EQ(recorder.Count(false, bullet.collider, wall), 1);
  EXPECT_EQ(recorder.Count(false, wall, bullet.collider), 1);
}

TEST_P(FastBulletTest, TriggerSeesTheBulletPassOnce) {
  Fire(true);
  EXPECT_GT(furthest, 5.f) << "a trigger does not stop the bullet";
  EXPECT_EQ(recorder.Count(true, wall, bullet.collider), 1);
  EXPECT_EQ(recorder.Count(true, bullet.collider, wall), 1);
}

INSTANTIATE_TEST_SUITE_P(Angles, FastBulletTest,
                         testing::Values(ShotCase{0, 0}, ShotCase{15, 0}, ShotCase{30, 0}, ShotCase{45, 0},
                                         ShotCase{60, 0}, ShotCase{70, 0}, ShotCase{-40, 0}, ShotCase{0, 30},
                                         ShotCase{25, -35}, ShotCase{-65, 20}));

TEST(FastBodiesTest, BulletSweptFromJustOverItsOwnRadiusPerStep) {
  // 45 units/s is 0.9 per step: nine times the radius of 0.1 but under one unit. Started so that no
  // step ends inside the 0.2-thick wall, it meets the wall only through the sweep.
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed wall = AddStaticBox(world, {0, 5, 10}, {30, 30, 0.2f});
  const Placed bullet =
      AddBall(world, {0, 5, 0.45f}, 0.1f, {.mass = 0.05f, .velocity = {0, 0, 45}, .gravity = false});
  float furthest = -1e9f;
  for (int i = 0; i < 20; ++i) {
    world.Step(kStep);
    furthest = std::max(furthest, world.GetPose(bullet.body).position.z);
  }
  EXPECT_LT(furthest, 9.95f) << "the bullet went through the wall";
  EXPECT_EQ(recorder.Count(false, bullet.collider, wall.collider), 1);
}

TEST(FastBodiesTest, TriggerEntryOfASweptBodyIsWhereItMetTheTrigger) {
  // 200 units/s is 4 units a step: the step that crosses the 0.2-thick trigger at z = 10 starts
  // before it and ends beyond it. The entry names the point on the way, not where the step ended.
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed gate = AddStaticBox(world, {0, 5, 10}, {30, 30, 0.2f}, true);
  const Placed bullet =
      AddBall(world, {0, 5, 0.5f}, 0.1f, {.mass = 0.05f, .velocity = {0, 0, 200}, .gravity = false});
  StepFor(world, 0.2f);
  ASSERT_EQ(recorder.Count(true, gate.collider, bullet.collider), 1);
  for (const RecordedEvent& e : recorder.events) {
    EXPECT_NEAR(e.event.point.z, 9.8f, 0.05f) << "the ball's centre as its surface meets the near face";
    EXPECT_NEAR(e.event.point.y, 5.f, 1e-4f);
  }
}

TEST(FastBodiesTest, OneStepThroughATriggerIntoAWallEntersOnlyTheTriggerBeforeTheWall) {
  // 200 units/s from z = 8: one step would carry the ball to z = 12, through the trigger at 9, into
  // the wall at 10.5 and through the trigger at 11.5 behind it. The wall stops it; the trigger
  // behind the wall never sees it.
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed before = AddStaticBox(world, {0, 5, 9}, {30, 30, 0.2f}, true);
  const Placed wall = AddStaticBox(world, {0, 5, 10.5f}, {30, 30, 0.2f});
  const Placed behind = AddStaticBox(world, {0, 5, 11.5f}, {30, 30, 0.2f}, true);
  const Placed bullet =
      AddBall(world, {0, 5, 8}, 0.1f, {.mass = 0.05f, .velocity = {0, 0, 200}, .gravity = false});
  world.Step(kStep);
  EXPECT_LT(world.GetPose(bullet.body).position.z, 10.45f) << "the wall stops it";
  StepFor(world, 0.2f);
  EXPECT_EQ(recorder.Count(true, before.collider, bullet.collider), 1);
  EXPECT_EQ(recorder.Count(false, bullet.collider, wall.collider), 1);
  EXPECT_EQ(recorder.Count(true, behind.collider, bullet.collider), 0);
  for (const RecordedEvent& e : recorder.events) {
    if (e.trigger) {
      EXPECT_NEAR(e.event.point.z, 8.8f, 0.05f) << "where it met the first trigger";
    }
  }
}

TEST(FastBodiesTest, SweptBulletSkipsTriggersOnLayersItDoesNotMeet) {
  auto layers = ParseLayerTable(
      R"({"layers": {"World": 0, "Bullet": 6, "Gate": 14}, "collisions": {"Gate": []}})", "t");
  ASSERT_TRUE(layers);
  PhysicsWorld world({.layers = *layers});
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  AddStaticBox(world, {0, 5, 10}, {30, 30, 0.2f}, true, 14);
  AddBall(world, {0, 5, 0}, 0.1f, {.velocity = {0, 0, 200}, .gravity = false, .layer = 6});
  StepFor(world, 0.2f);
  EXPECT_TRUE(recorder.events.empty());
}

// The sweep stops a fast thin piece on what it hits, and the piece's speed into that surface goes
// with it, as the solver's contact would take it: kept, it grew step after step under gravity
// while the sweep pulled the piece back (a shard in a collapsed tower reached 75 units a second).
TEST(FastBodiesTest, APieceStoppedByTheSweepKeepsOnlyItsSpeedAlongTheSurface) {
  PhysicsWorld world;
  AddStaticBox(world, {0, 5, 10}, {30, 30, 0.2f});
  const Placed shard = AddDynamicBox(world, {0, 5, 8.5f}, {0.6f, 0.4f, 0.02f},
                                     {.mass = 0.3f, .velocity = {3, 0, 100}, .gravity = false});
  world.Step(kStep);  // 2 units: through the wall, but for the sweep
  EXPECT_LT(world.GetPose(shard.body).position.z, 9.9f);
  const glm::vec3 velocity = world.GetVelocity(shard.body);
  EXPECT_NEAR(velocity.z, 0.f, 0.5f) << "stopped against the wall";
  EXPECT_NEAR(velocity.x, 3.f, 0.5f) << "slides on along it";
}

// Pieces falling fast together, one above and beside the other: neither sweep may stop its piece
// on the other, which the same step carried down with it.
TEST(FastBodiesTest, PiecesFallingTogetherFallAndDoNotHoldEachOtherUp) {
  PhysicsWorld world;
  AddFloor(world);
  const Placed upper =
      AddDynamicBox(world, {0, 20, 0}, glm::vec3(0.3f), {.mass = 0.3f, .velocity = {0, -30, 0}});
  const Placed lower =
      AddDynamicBox(world, {0.22f, 19.78f, 0}, glm::vec3(0.3f), {.mass = 0.3f, .velocity = {0, -30, 0}});
  StepFor(world, 0.2f);  // about 6.4 units of fall
  EXPECT_LT(world.GetPose(upper.body).position.y, 15.f);
  EXPECT_LT(world.GetPose(lower.body).position.y, 15.f);
  StepFor(world, 2.f);
  EXPECT_LT(glm::length(world.GetVelocity(upper.body)), 1.f) << "landed";
  EXPECT_GT(world.GetPose(upper.body).position.y, 0.f) << "on the ground, not through it";
}

// The sweep passes over a moving body only when the two close in on each other by less than the
// swept body's half thickness (pieces falling together, above). A slab coming at a bullet nearly as
// fast as the bullet flies (their speeds nearly cancel, yet they close in by five units a step), or
// sliding across its way, stops it as a wall would.
TEST(FastBodiesTest, AFastBodyIsStoppedByAMovingSlabThatClosesInOnIt) {
  struct SlabCase {
    const char* what;
    glm::vec3 slabVelocity;
  };
  for (const SlabCase& c :
       {SlabCase{"coming at it", {0, 0, -156}}, SlabCase{"sliding across its way", {60, 0, 0}}}) {
    SCOPED_TRACE(c.what);
    PhysicsWorld world;
    EventRecorder recorder;
    world.SetContactListener(&recorder);
    const Placed slab = AddDynamicBox(world, {0, 5, 12}, {30, 30, 0.2f},
                                      {.mass = 50.f, .velocity = c.slabVelocity, .gravity = false});
    const Placed bullet =
        AddBall(world, {0, 5, 0}, 0.1f, {.mass = 0.05f, .velocity = {0, 0, 160}, .gravity = false});
    bool passed = false;
    for (int i = 0; i < 8; ++i) {
      world.Step(kStep);
      passed = passed || world.GetPose(bullet.body).position.z > world.GetPose(slab.body).position.z;
    }
    EXPECT_FALSE(passed) << "the bullet went through the slab";
    EXPECT_EQ(recorder.Count(false, bullet.collider, slab.collider), 1);
  }
}

// A body's swept box is kept from step to step while its turn stays the same; a collider made
// larger in flight sweeps with its new size. A ball passing 0.3 beside a wall's edge misses it
// at radius 0.1 and strikes the edge once it is 0.5 (one step carries it past the wall).
TEST(FastBodiesTest, ABallGrownInFlightSweepsWithItsNewSize) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed wall = AddStaticBox(world, {-2.5f, 5, 10}, {5, 30, 0.2f});
  const Placed ball =
      AddBall(world, {0.3f, 5, 8.f - 2 * 200.f * kStep}, 0.1f, {.velocity = {0, 0, 200}, .gravity = false});
  world.Step(kStep);
  world.Step(kStep);
  ASSERT_TRUE(recorder.events.empty());
  world.SetSphereRadius(ball.collider, 0.5f);
  world.Step(kStep);  // from z = 8 to past the wall, but for the sweep
  EXPECT_LT(world.GetPose(ball.body).position.z, 9.9f) << "the grown ball went past the wall's edge";
  world.Step(kStep);
  EXPECT_EQ(recorder.Count(false, ball.collider, wall.collider), 1);
}

// A fast body whose way lies inside the bounds Bullet paired it with is swept against its own
// pairs only. Beside that, the check sweeps it through the broadphase trees as well: balls and
// tumbling pieces at walls, a trigger, a triangle-mesh ramp and a compound body must meet the same
// first solid at the same point, and cross the same triggers, both ways.
TEST(FastBodiesTest, SweepsThroughOwnPairsAgreeWithSweepsThroughTheTrees) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  AddFloor(world);
  AddStaticBox(world, {0, 5, 10}, {30, 30, 0.2f});
  AddStaticBox(world, {0, 5, 6}, {30, 30, 0.2f}, /*trigger=*/true);
  const BodyId ramp = world.CreateBody({.type = BodyType::Static});
  world.AddCollider(ramp, {.shape = ShapeKind::TriangleMesh,
                           .points = {{-12, 0, -4}, {-12, 0, 4}, {-4, 4, 4}, {-4, 4, -4}},
                           .indices = {0, 1, 2, 0, 2, 3}});
  const BodyId pillars = world.CreateBody({.position = {6, 2, -6}, .freeze = Freeze::All});
  world.AddCollider(pillars, {.shape = ShapeKind::Box, .center = {-1, 0, 0}, .size = {0.3f, 4, 0.3f}});
  world.AddCollider(pillars, {.shape = ShapeKind::Box, .center = {1, 0, 0}, .size = {0.3f, 4, 0.3f}});
  world.SetFastSweepCheck(true);
  for (int volley = 0; volley < 6; ++volley) {
    const float spread = static_cast<float>(volley) - 2.5f;
    AddBall(world, {spread, 4, 0}, 0.1f, {.mass = 0.05f, .velocity = {0, 0, 180}, .gravity = false});
    AddBall(world, {0, 2, spread}, 0.1f, {.mass = 0.05f, .velocity = {-150, -20, 0}, .gravity = false});
    AddBall(world, {6 + spread * 0.3f, 2, 0}, 0.1f, {.mass = 0.05f, .velocity = {0, 0, -160}});
    AddDynamicBox(world, {-8 + spread, 12, spread}, {0.5f, 0.3f, 0.05f},
                  {.mass = 0.3f, .velocity = {0, -40, 0}, .angularVelocityDeg = {400, 90 * spread, 200}});
    AddDynamicBox(world, {spread, 9, 2}, {0.4f, 0.04f, 0.4f},
                  {.mass = 0.3f, .velocity = {3, -30, 60}, .angularVelocityDeg = {0, 0, 720}});
    StepFor(world, 0.3f);
  }
  StepFor(world, 1.f);
  const PhysicsWorld::FastSweepCheck check = world.GetFastSweepCheck();
  EXPECT_GT(check.fastBodies, 100);
  EXPECT_GT(check.sweeps, check.fastBodies / 2) << "most fast bodies are swept through their own pairs";
  EXPECT_EQ(check.mismatches, 0);
  EXPECT_GT(recorder.events.size(), 30u);
}

}  // namespace
}  // namespace gf::engine
