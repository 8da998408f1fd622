// Bodies switched off in place (pooled copies waiting in their pool) and back on: off they meet
// nothing, on again they start at rest where they were put and meet what they touch.
#include <gtest/gtest.h>

#include "engine/physics/step_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine::test {
namespace {

TEST(SwitchedOffBodies, MeetNothingAndAreFoundByNoQuery) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  AddFloor(world);
  // A ball resting on the floor, a trigger box around it, and a box falling onto it.
  const Placed ball = AddBall(world, {0, 0.5f, 0}, 0.5f);
  const Placed trigger = AddStaticBox(world, {0, 0.5f, 0}, {2, 2, 2}, true);
  StepFor(world, 0.5f);
  events.events.clear();
  EXPECT_GT(world.GetStats().broadphasePairs, 0);

  world.SetBodyEnabled(ball.body, false);
  EXPECT_FALSE(world.IsBodyEnabled(ball.body));
  EXPECT_TRUE(world.IsAlive(ball.body));
  EXPECT_EQ(world.GetStats().broadphasePairs, 0) << "its pairs go at once";
  const Placed falling = AddDynamicBox(world, {0, 3, 0}, glm::vec3(0.5f));
  StepFor(world, 1.5f);
  for (const RecordedEvent& e : events.events) {
    EXPECT_NE(e.event.self, ball.collider);
    EXPECT_NE(e.event.other, ball.collider);
  }
  EXPECT_LT(world.GetPose(falling.body).position.y, 0.3f) << "fell through the ball that is off";
  EXPECT_EQ(world.GetPose(ball.body).position, glm::vec3(0, 0.5f, 0)) << "off, it does not move";
  // Above the fallen box, through the ball: only the trigger is there.
  EXPECT_FALSE(world.Raycast({-3, 0.75f, 0}, {1, 0, 0}, 6.f, kAllLayers, false).has_value());
  for (ColliderId found : world.OverlapSphere({0, 0.75f, 0}, 0.2f)) EXPECT_EQ(found, trigger.collider);
}

TEST(SwitchedOffBodies, ComeBackAtRestWherePutAndMeetWhatTheyTouch) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  const Placed floor = AddFloor(world);
  const Placed trigger = AddStaticBox(world, {5, 0.5f, 0}, {2, 2, 2}, true);
  const Placed ball = AddBall(world, {0, 3, 0}, 0.5f);
  world.SetVelocity(ball.body, {0, 0, 10});
  world.Step(kStep);
  world.SetBodyEnabled(ball.body, false);
  world.SetVelocity(ball.body, {0, 50, 0});  // dropped: a body that is off keeps no velocity
  world.AddForce(ball.body, {0, 500, 0});
  world.SetPose(ball.body, {{5, 0.5f, 0}});  // inside the trigger, resting on the floor
  StepFor(world, 0.2f);
  EXPECT_EQ(events.Count(true, trigger.collider, ball.collider), 0);

  world.SetBodyEnabled(ball.body, true);
  EXPECT_EQ(world.GetVelocity(ball.body), glm::vec3(0.f));
  EXPECT_EQ(world.GetPose(ball.body).position, glm::vec3(5, 0.5f, 0));
  world.Step(kStep);
  EXPECT_EQ(events.Count(true, trigger.collider, ball.collider), 1) << "placed into it while off";
  EXPECT_EQ(events.Count(false, ball.collider, floor.collider), 1);
  StepFor(world, 0.5f);
  EXPECT_NEAR(world.GetPose(ball.body).position.y, 0.5f, 0.05f) << "rests on the floor, no push left";
  EXPECT_NEAR(world.GetPose(ball.body).position.x, 5.f, 0.05f);
}

// Off for long (a hidden part's held pieces at once, a pooled copy after a while), a body's
// objects leave the broadphase's trees; on again they are struck, found and rested on as before.
TEST(SwitchedOffBodies, OffForLongTheyLeaveTheTreesAndOnAgainAreMetAsBefore) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  const Placed floor = AddFloor(world);
  const Placed held =
      AddDynamicBox(world, {0, 2.5f, 0}, glm::vec3(1.f), {.mass = 2.f, .freeze = Freeze::All});
  const Placed pooled = AddBall(world, {4, 0.5f, 0}, 0.5f);
  world.SetBodyEnabled(held.body, false);
  world.SetBodyEnabled(pooled.body, false);
  EXPECT_EQ(world.GetStats().parkedObjects, 1) << "a held piece off leaves the trees at once";
  for (uint64_t i = 0; i <= StepWorld::kSetAsideAfterSteps; ++i) world.Step(kStep);
  EXPECT_EQ(world.GetStats().parkedObjects, 2) << "a moving body once it has stayed off";
  EXPECT_FALSE(world.Raycast({0, 5, 0}, {0, -1, 0}, 4.f).has_value());
  EXPECT_TRUE(world.OverlapSphere({0, 2.5f, 0}, 0.2f).empty());
  world.SetPose(pooled.body, {{4, 3, 0}});  // placed while off, as a pool's copy is before use

  world.SetBodyEnabled(held.body, true);
  world.SetBodyEnabled(pooled.body, true);
  EXPECT_EQ(world.GetStats().parkedObjects, 0);
  const auto hit = world.Raycast({0, 5, 0}, {0, -1, 0}, 4.f);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, held.collider);
  const Placed ball = AddBall(world, {0, 4, 0}, 0.25f);
  StepFor(world, 1.5f);
  EXPECT_NEAR(world.GetPose(ball.body).position.y, 3.25f, 0.05f) << "rests on the held piece";
  EXPECT_EQ(events.Count(false, ball.collider, held.collider), 1);
  EXPECT_NEAR(world.GetPose(pooled.body).position.y, 0.5f, 0.05f) << "fell from where it was put";
  EXPECT_EQ(events.Count(false, pooled.collider, floor.collider), 1);
  EXPECT_EQ(world.GetPose(held.body).position, glm::vec3(0, 2.5f, 0));
}

TEST(SwitchedOffBodies, WhatRestedOnOneFallsAndJointsKeepABodyOn) {
  PhysicsWorld world;
  AddFloor(world);
  const Placed lower = AddDynamicBox(world, {0, 0.5f, 0});
  const Placed upper = AddDynamicBox(world, {0, 1.5f, 0});
  StepFor(world, 3.f);
  ASSERT_TRUE(world.IsSleeping(upper.body));
  world.SetBodyEnabled(lower.body, false);
  StepFor(world, 1.f);
  EXPECT_NEAR(world.GetPose(upper.body).position.y, 0.5f, 0.05f);

  const Placed held = AddDynamicBox(world, {3, 0.5f, 0});
  ASSERT_TRUE(world.CreateJoint({.bodyA = held.body}).IsValid());
  world.SetBodyEnabled(held.body, false);
  EXPECT_TRUE(world.IsBodyEnabled(held.body));
}

}  // namespace
}  // namespace gf::engine::test
