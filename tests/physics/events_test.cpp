// Contact and trigger enter events.
#include <gtest/gtest.h>

#include "engine/data/layer_file.h"
#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

// One touching pair makes two events, one per side, with self and other swapped. Different
// addresses are given as user data so that a mix-up of the two sides would show.
TEST(EventsTest, ContactEnterIsReportedOnceToBothSides) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  int floorTag = 0, boxTag = 0;
  const Placed floor = AddFloor(world);
  world.SetColliderUserData(floor.collider, &floorTag);
  const Placed box = AddDynamicBox(world, {0, 2, 0});
  world.SetColliderUserData(box.collider, &boxTag);
  StepFor(world, 3.f);  // lands, maybe rocks, rests

  EXPECT_EQ(recorder.Count(false, box.collider, floor.collider), 1);
  EXPECT_EQ(recorder.Count(false, floor.collider, box.collider), 1);
  // Counting the whole list as well as the two pairs shows that a rocking box whose corners come
  // and go adds no further entries while the pair still touches.
  EXPECT_EQ(recorder.events.size(), 2u);
  for (const RecordedEvent& e : recorder.events) {
    EXPECT_NEAR(e.event.point.y, 0.f, 0.05f);
    if (e.event.self == box.collider) {
      EXPECT_EQ(e.event.otherBody, floor.body);
      EXPECT_EQ(e.event.selfUserData, &boxTag);
      EXPECT_EQ(e.event.otherUserData, &floorTag);
      EXPECT_GT(e.event.normal.y, 0.9f) << "points from the floor towards the box";
    } else {
      // The normal is turned to suit the receiver: it points from the other collider towards self,
      // so the floor's own event has it pointing down.
      EXPECT_LT(e.event.normal.y, -0.9f);
    }
  }
}

// A pair counts as new again once it has parted. With gravity near 9.8, a launch at 6 m/s rises
// about 1.8 m and lands after about 1.2 s, well within the 3 s stepped, which gives the second
// entry.
TEST(EventsTest, BodiesThatPartAndTouchAgainReportAgain) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed floor = AddFloor(world);
  const Placed ball = AddBall(world, {0, 1, 0}, 0.25f);
  StepFor(world, 1.f);
  world.SetVelocity(ball.body, {0, 6, 0});
  StepFor(world, 3.f);
  EXPECT_EQ(recorder.Count(false, ball.collider, floor.collider), 2);
}

TEST(EventsTest, TriggerEntryIsReportedOnceAndDoesNotPush) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  // The zone fills y from 1.5 to 2.5 and nothing lies below it, so a ball that ends under 1 has
  // gone right through.
  const Placed zone = AddStaticBox(world, {0, 2, 0}, {3, 1, 3}, /*trigger=*/true);
  const Placed ball = AddBall(world, {0, 4, 0}, 0.2f);
  StepFor(world, 1.f);
  EXPECT_LT(world.GetPose(ball.body).position.y, 1.f) << "fell through the trigger";
  EXPECT_EQ(recorder.Count(true, zone.collider, ball.collider), 1);
  EXPECT_EQ(recorder.Count(true, ball.collider, zone.collider), 1);
  ASSERT_EQ(recorder.events.size(), 2u);
  // Unequal flags mean that exactly one of the two events went to the trigger's side; the flag
  // describes the receiver, not the pair.
  EXPECT_TRUE(recorder.events[0].event.selfIsTrigger != recorder.events[1].event.selfIsTrigger);
}

TEST(EventsTest, TriggerOnAKinematicBodyMeetsSleepingAndStaticThings) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  AddFloor(world);
  const Placed resting = AddDynamicBox(world, {5, 0.5f, 0});
  StepFor(world, 4.f);
  // The box has to be asleep before the gate arrives, or the test would only cover a pair with an
  // awake body.
  ASSERT_TRUE(world.IsSleeping(resting.body));
  const BodyId gate = world.CreateBody({.type = BodyType::Kinematic, .position = {0, 0.5f, 0}});
  const ColliderId gateZone =
      world.AddCollider(gate, {.shape = ShapeKind::Box, .size = {1, 1, 1}, .trigger = true});
  // The gate moves 0.1 per step from x = 0 to x = 5. Its front face reaches the box's near face at
  // 4.5 when i is about 40, so the last steps overlap without adding a second entry.
  for (int i = 1; i <= 50; ++i) {
    world.SetPose(gate, {{0.1f * i, 0.5f, 0}, glm::quat(1, 0, 0, 0)});
    world.Step(kStep);
  }
  EXPECT_EQ(recorder.Count(true, gateZone, resting.collider), 1);
}

TEST(EventsTest, ColliderDisabledAtRunTimeStopsReporting) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed upper = AddStaticBox(world, {0, 6, 0}, {3, 0.5f, 3}, true);
  const Placed lower = AddStaticBox(world, {0, 3, 0}, {3, 0.5f, 3}, true);
  const Placed ball = AddBall(world, {0, 8, 0}, 0.2f);
  // The first entry switches the lower trigger off: the ball then passes it unreported.
  recorder.onEvent = [&](const RecordedEvent& e) {
    // The change is made from inside the event call, while the world is still in its step. Testing
    // for the upper trigger as self leaves the ball's side of the pair without effect.
    if (e.event.self == upper.collider) world.SetEnabled(lower.collider, false);
  };
  StepFor(world, 2.f);
  // The lower trigger spans 2.75 to 3.25, so a ball under 2 has passed it; without this, the zero
  // counts below could just mean it never got there.
  EXPECT_LT(world.GetPose(ball.body).position.y, 2.f);
  EXPECT_EQ(recorder.Count(true, upper.collider, ball.collider), 1);
  EXPECT_EQ(recorder.Count(true, lower.collider, ball.collider), 0);
  EXPECT_EQ(recorder.Count(true, ball.collider, lower.collider), 0);
  // A ray that hits nothing passes too, as does one that hits something else. The has_value test
  // comes first because an empty optional must not be dereferenced.
  EXPECT_FALSE(world.Raycast({0, 10, 0}, {0, -1, 0}, 20.f).has_value() &&
               world.Raycast({0, 10, 0}, {0, -1, 0}, 20.f)->collider == lower.collider);
}

TEST(EventsTest, DisabledSolidColliderNeitherCollidesNorReports) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed floor = AddFloor(world);
  // Switched off before the first step, so the pair never has a chance to touch.
  world.SetEnabled(floor.collider, false);
  const Placed ball = AddBall(world, {0, 1, 0}, 0.2f);
  StepFor(world, 1.f);
  // The fall is checked along with the empty list, since a floor that still held the ball but
  // stayed silent would also record nothing.
  EXPECT_LT(world.GetPose(ball.body).position.y, -1.f);
  EXPECT_TRUE(recorder.events.empty());
}

TEST(EventsTest, HandlerThatRemovesABodyIsSafe) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed floor = AddFloor(world);
  // Three balls land in the same step; the first handler call removes every ball.
  std::vector<Placed> balls;
  // Equal heights and radii make the landings coincide, while the spacing of 2 keeps balls of
  // radius 0.25 from touching one another.
  for (int i = 0; i < 3; ++i) balls.push_back(AddBall(world, {i * 2.f, 1.f, 0}, 0.25f));
  recorder.onEvent = [&](const RecordedEvent&) {
    for (const Placed& ball : balls) world.RemoveBody(ball.body);
  };
  StepFor(world, 1.f);
  // Undisturbed, three landings would give six events. The first call removes its own ball as
  // well, so even the other side of that same pair goes unreported.
  ASSERT_EQ(recorder.events.size(), 1u) << "pairs of removed bodies are not reported";
  for (const Placed& ball : balls) EXPECT_FALSE(world.IsAlive(ball.body));
  EXPECT_TRUE(world.IsAlive(floor.body));
  // The world goes on working with new bodies in the freed slots.
  recorder.onEvent = nullptr;
  const Placed again = AddBall(world, {0, 1, 0}, 0.25f);
  StepFor(world, 1.f);
  // If touching state left by a removed ball passed to the newcomer, this landing would look like
  // an old contact and the count would be 0.
  EXPECT_EQ(recorder.Count(false, again.collider, floor.collider), 1);
}

// Here the body shared by both pairs goes, while the balls stay alive. Both start at the same
// height and so enter the zone in the same step.
TEST(EventsTest, HandlerThatRemovesTheTriggerBodyStopsItsOtherPairs) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed zone = AddStaticBox(world, {0, 2, 0}, {6, 1, 6}, true);
  const Placed a = AddBall(world, {-1, 3, 0}, 0.2f);
  const Placed b = AddBall(world, {1, 3, 0}, 0.2f);
  recorder.onEvent = [&](const RecordedEvent& e) {
    // The zone is removed only when it is the receiver, so the single event expected below also
    // depends on the trigger's side being told before the ball's.
    if (e.event.self == zone.collider) world.RemoveBody(zone.body);
  };
  StepFor(world, 1.f);
  EXPECT_EQ(recorder.events.size(), 1u);
  // Removing a body takes its colliders with it, so the collider's id is dead too.
  EXPECT_FALSE(world.IsAlive(zone.collider));
  (void)a;
  (void)b;
}

TEST(EventsTest, LayersThatDoNotMeetNeitherCollideNorReport) {
  // Only Bullet has a collision list, and it names World alone; that is enough to keep it apart
  // from Player, which has no list of its own.
  auto layers = ParseLayerTable(
      R"({"layers": {"World": 0, "Bullet": 6, "Player": 8}, "collisions": {"Bullet": ["World"]}})", "test");
  ASSERT_TRUE(layers);
  PhysicsWorld world({.layers = *layers});
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  // Both player boxes lie between the bullet and the ground, one solid and one a trigger, so a
  // single fall tests collision and reporting together.
  const Placed playerFloor = AddStaticBox(world, {0, 2, 0}, {4, 0.5f, 4}, false, 8);
  const Placed playerZone = AddStaticBox(world, {0, 4, 0}, {4, 0.5f, 4}, true, 8);
  const Placed ground = AddFloor(world);
  const Placed bullet = AddBall(world, {0, 6, 0}, 0.2f, {.layer = 6});
  StepFor(world, 3.f);
  EXPECT_NEAR(world.GetPose(bullet.body).position.y, 0.2f, 0.05f)
      << "passed the player's layer, stopped on World";
  EXPECT_EQ(recorder.Count(false, bullet.collider, ground.collider), 1);
  EXPECT_EQ(recorder.Count(false, bullet.collider, playerFloor.collider), 0);
  EXPECT_EQ(recorder.Count(true, bullet.collider, playerZone.collider), 0);

  // Moving the bullet onto a layer that meets the player's takes effect from the next step.
  world.SetLayer(bullet.body, 0);
  world.SetPose(bullet.body, {{0, 6, 0}, glm::quat(1, 0, 0, 0)});
  // Setting a pose is not relied on to stop the body; the second drop starts from rest whatever
  // speed was left.
  world.SetVelocity(bullet.body, glm::vec3(0.f));
  StepFor(world, 3.f);
  // The player's floor is centred at 2 and 0.5 thick, so its top is at 2.25; adding the ball's
  // radius of 0.2 gives 2.45.
  EXPECT_NEAR(world.GetPose(bullet.body).position.y, 2.45f, 0.05f);
  // The count covers both drops, so the one entry belongs to the second.
  EXPECT_EQ(recorder.Count(true, bullet.collider, playerZone.collider), 1);
}

TEST(EventsTest, CompoundBodyReportsTheChildThatTouched) {
  PhysicsWorld world;
  EventRecorder recorder;
  world.SetContactListener(&recorder);
  const Placed floor = AddFloor(world);
  // Rotation is frozen so that the body cannot tip over and bring its upper box down to the floor.
  const BodyId body = world.CreateBody({.position = {0, 2, 0}, .freeze = Freeze::Rotation});
  const ColliderId top =
      world.AddCollider(body, {.shape = ShapeKind::Box, .center = {0, 1, 0}, .size = {1, 1, 1}});
  const ColliderId bottom =
      world.AddCollider(body, {.shape = ShapeKind::Box, .center = {0, -1, 0}, .size = {2, 1, 2}});
  // The sensor has the same centre and size as the top box, so the two overlap fully from the
  // start.
  const ColliderId sensor = world.AddCollider(
      body, {.shape = ShapeKind::Box, .center = {0, 1, 0}, .size = {1, 1, 1}, .trigger = true});
  StepFor(world, 3.f);
  // The lower box reaches 1.5 below the body's origin (centre at -1, half height 0.5), which is
  // therefore the resting height on a floor at 0.
  EXPECT_NEAR(world.GetPose(body).position.y, 1.5f, 0.05f);
  EXPECT_EQ(recorder.Count(false, bottom, floor.collider), 1);
  EXPECT_EQ(recorder.Count(false, top, floor.collider), 0);
  EXPECT_EQ(recorder.Count(true, sensor, top), 0) << "a body's own colliders never meet";
}

}  // namespace
}  // namespace gf::engine
