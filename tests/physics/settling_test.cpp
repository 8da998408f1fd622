// Settling debris that rocks in place, and debris that must keep moving: a chunk rocking on its
// rounded face settles once it stays where it is, whatever its spin peaks at; a piece falling,
// thrown up or sliding down a slope never settles on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

// The levels' debris settings (each tower's DebrisSettling), with the in-place rule's defaults.
constexpr SleepDef kDebris{.speed = 0.8f, .spinDeg = 90.f, .after = 0.25f, .settle = true};

// A chunk with a rounded underside: a half cylinder of radius 2 cm lying on its curve, set
// rocking. Bullet's contacts keep a rolling hull's rock going (its spin still peaks at 150-220
// deg/s after 4 s), though the chunk goes nowhere.
constexpr float kRockerRadius = 0.02f;
Placed AddRocker(PhysicsWorld& world, const SleepDef& sleep) {
  std::vector<glm::vec3> points;
  constexpr int kArc = 16;
  for (int i = 0; i <= kArc; ++i) {
    const float a = 3.14159265f * (1.f + static_cast<float>(i) / kArc);  // the lower half
    for (float z : {-kRockerRadius, kRockerRadius})
      points.push_back({kRockerRadius * std::cos(a), kRockerRadius * std::sin(a), z});
  }
  const BodyId body = world.CreateBody({.position = {0, kRockerRadius, 0},
                                        .mass = 0.5f,
                                        .angularVelocityDeg = {0, 0, 200},
                                        .angularDamping = 0.3f,
                                        .sleep = sleep});
  return {body, world.AddCollider(body, {.shape = ShapeKind::ConvexHull, .points = points})};
}

TEST(SettlingTest, ChunkRockingInPlaceSettlesWhereItLies) {
  // Without the in-place rule it rocks on: its spin keeps crossing the threshold.
  {
    PhysicsWorld world;
    AddFloor(world);
    SleepDef clockOnly = kDebris;
    clockOnly.inPlaceAfter = 0.f;
    const Placed rocker = AddRocker(world, clockOnly);
    float peakSpin = 0.f, farthest = 0.f;
    for (int step = 0; step < 200; ++step) {
      world.Step(kStep);
      ASSERT_FALSE(world.IsSleeping(rocker.body)) << "step " << step;
      if (step >= 150) peakSpin = std::max(peakSpin, glm::length(world.GetAngularVelocityDeg(rocker.body)));
      farthest = std::max(farthest, std::fabs(world.GetPose(rocker.body).position.x));
    }
    EXPECT_GT(peakSpin, 90.f) << "still rocking past the spin threshold at 3-4 s";
    EXPECT_LT(farthest, 0.03f) << "going nowhere";
  }
  // With it, the chunk settles within a second, on the floor where it rocked.
  PhysicsWorld world;
  AddFloor(world);
  const Placed rocker = AddRocker(world, kDebris);
  int settledAt = -1;
  for (int step = 0; step < 50 && settledAt < 0; ++step) {
    world.Step(kStep);
    if (world.IsSleeping(rocker.body)) settledAt = step;
  }
  ASSERT_GE(settledAt, 0) << "asleep within a second";
  const Pose pose = world.GetPose(rocker.body);
  EXPECT_LT(std::fabs(pose.position.x), 0.03f);
  EXPECT_LT(pose.position.y, kRockerRadius + 0.01f) << "lying on the floor";
  EXPECT_EQ(world.GetStats().movingBodies, 0) << "settled, not merely asleep";
}

// Debris that is still on its way must keep moving: it may settle only once it has arrived on
// the floor. Each case ends asleep there, so settling is on throughout.
// Steep enough to slide (friction 0.6 on 0.6 holds up to 19.8 degrees), gentle enough that the
// piece stays under the sleep speed for its first 0.5 s.
constexpr float kSlopeDeg = 27.f;

struct OnTheWay {
  std::string name;
  glm::vec3 position;
  glm::vec3 velocity;
  bool slope = false;  // a slope under it, its lower end on the floor
};

class DebrisOnItsWayTest : public testing::TestWithParam<OnTheWay> {};

TEST_P(DebrisOnItsWayTest, NeverSettlesBeforeItRestsOnTheFloor) {
  const OnTheWay& c = GetParam();
  PhysicsWorld world;
  AddFloor(world);
  glm::quat tilt(1.f, 0.f, 0.f, 0.f);
  if (c.slope) {
    // 8 long and 0.2 thick, centred 2 up: its lower end reaches below the floor.
    tilt = glm::angleAxis(glm::radians(kSlopeDeg), glm::vec3(0, 0, 1));
    const BodyId slope =
        world.CreateBody({.type = BodyType::Static, .position = {0, 2, 0}, .rotation = tilt});
    world.AddCollider(slope, {.shape = ShapeKind::Box, .size = {8, 0.2f, 2}});
  }
  const BodyId piece = world.CreateBody({.position = c.position,
                                         .rotation = tilt,
                                         .mass = 2.f,
                                         .velocity = c.velocity,
                                         .angularDamping = 0.3f,
                                         .sleep = kDebris});
  world.AddCollider(piece, {.shape = ShapeKind::Box, .size = glm::vec3(0.3f)});
  constexpr float kRestingHeight = 0.15f;  // its centre, resting on the floor
  for (int step = 0; step < 250; ++step) {
    world.Step(kStep);
    if (world.IsSleeping(piece)) {
      ASSERT_LT(world.GetPose(piece).position.y, kRestingHeight + 0.02f)
          << "asleep on its way at step " << step;
    }
  }
  EXPECT_TRUE(world.IsSleeping(piece)) << "at rest on the floor after 5 s";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DebrisOnItsWayTest,
    testing::Values(OnTheWay{"DroppedFromThreeUp", {0, 3, 0}, {0, 0, 0}},
                    // Slower than the sleep speed for 0.16 s about the top of its flight.
                    OnTheWay{"ThrownUp", {0, 1, 0}, {0.2f, 3, 0}},
                    // From rest on the slope (0.25 up its middle plane, 2.5 along it): it gathers
                    // speed slowly, and would be stopped on the slope as still by the clock.
                    OnTheWay{
                        "SlidingDownASlope",
                        glm::vec3(0, 2, 0) + glm::angleAxis(glm::radians(kSlopeDeg), glm::vec3(0, 0, 1)) *
                                                 glm::vec3(2.5f, 0.25f, 0),
                        {0, 0, 0},
                        true}),
    [](const testing::TestParamInfo<OnTheWay>& info) { return info.param.name; });

}  // namespace
}  // namespace gf::engine
