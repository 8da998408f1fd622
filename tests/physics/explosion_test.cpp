// Explosion force: the pure formula, and how a world applies it.
#include "engine/physics/explosion.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

// One row of the formula table: the inputs in the order ExplosionForceAt takes them, then the
// force it should return. Rows are filled by position, so reordering the fields changes what they
// mean.
struct ExplosionCase {
  glm::vec3 body;
  float force;
  glm::vec3 centre;
  float radius;
  // How far the centre is moved down y before distance and direction are taken. It adds lift, but
  // can also weaken the push by putting the centre farther off.
  float upwards;
  glm::vec3 expected;
};

class ExplosionFormulaTest : public testing::TestWithParam<ExplosionCase> {};

TEST_P(ExplosionFormulaTest, MagnitudeFallsOffLinearlyAwayFromTheLoweredCentre) {
  const ExplosionCase& c = GetParam();
  const glm::vec3 force = ExplosionForceAt(c.body, c.force, c.centre, c.radius, c.upwards);
  EXPECT_NEAR(force.x, c.expected.x, 1e-3f);
  EXPECT_NEAR(force.y, c.expected.y, 1e-3f);
  EXPECT_NEAR(force.z, c.expected.z, 1e-3f);
}

// Expected values are force * (1 - d / radius), directed from the lowered centre to the body: at y
// 3.9 of radius 4 that is 100 * 0.1 / 4 = 2.5. The last two rows hold the zero divisors, d and
// radius.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExplosionFormulaTest,
    testing::Values(
        ExplosionCase{{1, 0, 0}, 100, {0, 0, 0}, 4, 0, {75, 0, 0}},       // d 1 of 4: 3/4 of the force
        ExplosionCase{{0, 0, -2}, 100, {0, 0, 0}, 4, 0, {0, 0, -50}},     // half way
        ExplosionCase{{0, 3.9f, 0}, 100, {0, 0, 0}, 4, 0, {0, 2.5f, 0}},  // near the edge
        ExplosionCase{{4, 0, 0}, 100, {0, 0, 0}, 4, 0, {0, 0, 0}},        // at the radius: nothing
        ExplosionCase{{9, 0, 0}, 100, {0, 0, 0}, 4, 0, {0, 0, 0}},        // beyond
        ExplosionCase{{3, 0, 0}, 100, {0, 0, 0}, 10, 4, {30, 40, 0}},     // lowered by 4: d 5, (3,4)/5 * 50
        ExplosionCase{{3, 0, 0}, 100, {0, 0, 0}, 4, 4, {0, 0, 0}},        // lowering puts it out of reach
        ExplosionCase{{0, -1, 0}, 100, {0, 0, 0}, 4, 1, {0, 100, 0}},  // at the lowered centre: straight up
        ExplosionCase{{1, 0, 0}, 100, {0, 0, 0}, 0, 0, {0, 0, 0}}));   // no radius, no push

TEST(ExplosionWorldTest, ActsAsAForceOverOneStep) {
  PhysicsWorld world;
  const Placed box = AddDynamicBox(world, {2, 0, 0}, glm::vec3(0.5f), {.mass = 2.f, .gravity = false});
  // At 2 of radius 4 half the force is left, and without lift or gravity it acts along x only.
  world.AddExplosionForce(box.body, 100.f, {0, 0, 0}, 4.f, 0.f);
  world.Step(kStep);
  // 50 N on 2 kg for 0.02 s.
  EXPECT_NEAR(world.GetVelocity(box.body).x, 50.f / 2.f * kStep, 1e-4f);
  // No new push before this step: a force still acting would double the speed from 0.5 to 1.
  world.Step(kStep);
  EXPECT_NEAR(world.GetVelocity(box.body).x, 50.f / 2.f * kStep, 1e-4f) << "the push lasts one step";
}

TEST(ExplosionWorldTest, KinematicAndFullyFrozenBodiesStayPut) {
  PhysicsWorld world;
  const Placed frozen =
      AddDynamicBox(world, {1, 0, 0}, glm::vec3(0.5f), {.gravity = false, .freeze = Freeze::All});
  const Placed kinematic = AddDynamicBox(world, {-1, 0, 0}, glm::vec3(0.5f), {.type = BodyType::Kinematic});
  const Placed free = AddDynamicBox(world, {0, 0, 1}, glm::vec3(0.5f), {.gravity = false});
  // The free body is the control, showing that the same explosion does move something.
  for (const Placed& body : {frozen, kinematic, free})
    world.AddExplosionForce(body.body, 500.f, {0, 0, 0}, 5.f, 1.f);
  StepFor(world, 0.5f);
  EXPECT_EQ(world.GetPose(frozen.body).position, glm::vec3(1, 0, 0));
  EXPECT_EQ(world.GetPose(kinematic.body).position, glm::vec3(-1, 0, 0));
  // The centre lowered to y -1 is as far below this body as behind it, so the push rises at 45
  // degrees.
  const glm::vec3 moved = world.GetPose(free.body).position - glm::vec3(0, 0, 1);
  EXPECT_GT(moved.z, 0.1f);
  EXPECT_GT(moved.y, 0.1f) << "the upward modifier lifts it";
}

}  // namespace
}  // namespace gf::engine
