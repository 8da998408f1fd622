// The step keeps its touching pairs from step to step and reads only manifolds whose contacts
// changed. Here a busy scene is stepped with the full read of every point run beside it: both must
// agree on the touching pairs and on every new pair, tick by tick.
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

TEST(ContactBookkeepingTest, KeptTouchingPairsAgreeWithEveryPointThroughAPileAndItsChanges) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  AddFloor(world);
  AddStaticBox(world, {0, 1, 0}, {6, 2, 6}, /*trigger=*/true);
  // A pile of single boxes, two-box bodies (compound children) and settling debris.
  std::vector<Placed> boxes;
  std::vector<BodyId> pairs;
  for (int i = 0; i < 40; ++i) {
    const glm::vec3 at{(i % 5) * 0.9f - 2.f, 0.6f + (i / 5) * 1.1f, (i % 3) * 0.3f};
    if (i % 4 == 0) {
      const BodyId body = world.CreateBody({.position = at, .mass = 2.f});
      world.AddCollider(body, {.shape = ShapeKind::Box, .center = {-0.25f, 0, 0}, .size = {0.5f, 1, 1}});
      world.AddCollider(body, {.shape = ShapeKind::Box, .center = {0.25f, 0, 0}, .size = {0.5f, 1, 1}});
      pairs.push_back(body);
    } else {
      BodyDef def{.mass = 1.f};
      if (i % 3 == 0) def.sleep = {.speed = 0.8f, .spinDeg = 90.f, .after = 0.25f, .settle = true};
      boxes.push_back(AddDynamicBox(world, at, glm::vec3(1.f), def));
    }
  }
  world.SetContactBookkeepingCheck(true);
  StepFor(world, 1.5f);
  // Changes under a resting pile: a body switched off and on, one removed, a compound's child
  // switched off (its children are renumbered), a fast ball through the trigger into the pile.
  world.SetBodyEnabled(boxes[3].body, false);
  StepFor(world, 0.1f);
  world.SetBodyEnabled(boxes[3].body, true);
  world.RemoveBody(boxes[7].body);
  const ColliderId firstChild = world.GetColliders(pairs[1]).front();
  world.SetEnabled(firstChild, false);
  AddBall(world, {0, 1, -8}, 0.1f, {.mass = 0.5f, .velocity = {0, 0, 150}, .gravity = false});
  StepFor(world, 0.5f);
  world.SetEnabled(firstChild, true);
  StepFor(world, 2.f);

  const PhysicsWorld::ContactBookkeepingCheck check = world.GetContactBookkeepingCheck();
  EXPECT_GT(check.ticks, 200);
  EXPECT_EQ(check.mismatches, 0);
  EXPECT_GT(world.GetStats().touchingPairs, 40);
  EXPECT_GT(events.events.size(), 80u);
}

}  // namespace
}  // namespace gf::engine
