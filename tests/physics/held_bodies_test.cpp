// Held bodies: a dynamic body with every axis frozen (a building's piece) stands still at no cost,
// is still struck by what moves, and falls the moment its axes are freed.
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

// A wall of touching held boxes on a floor, `columns` wide and `rows` high, 1 unit each.
std::vector<Placed> HeldWall(PhysicsWorld& world, int columns, int rows) {
  std::vector<Placed> pieces;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      pieces.push_back(AddDynamicBox(world, {column * 1.f, 0.5f + row, 0}, glm::vec3(1.f),
                                     {.mass = 2.f, .freeze = Freeze::All}));
  return pieces;
}

TEST(HeldBodiesTest, TouchingHeldPiecesNeitherPairNorMoveNorReport) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  AddFloor(world);
  const std::vector<Placed> wall = HeldWall(world, 6, 4);
  StepFor(world, 1.f);
  const PhysicsWorldStats stats = world.GetStats();
  EXPECT_EQ(stats.broadphasePairs, 0) << "held pieces pair neither with each other nor the floor";
  EXPECT_EQ(stats.movingBodies, 0);
  EXPECT_TRUE(events.events.empty());
  for (const Placed& piece : wall) EXPECT_TRUE(world.IsSleeping(piece.body));
  EXPECT_NEAR(world.GetPose(wall.back().body).position.y, 3.5f, 1e-6f);
}

TEST(HeldBodiesTest, BallStrikingAHeldPieceReachesBothSidesAndMovesNothing) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  const std::vector<Placed> wall = HeldWall(world, 3, 3);
  const Placed ball =
      AddBall(world, {1, 1.5f, -3}, 0.1f, {.mass = 0.1f, .velocity = {0, 0, 60}, .gravity = false});
  const Placed& struck = wall[4];  // the middle one
  StepFor(world, 0.2f);
  EXPECT_EQ(events.Count(false, ball.collider, struck.collider), 1);
  EXPECT_EQ(events.Count(false, struck.collider, ball.collider), 1);
  EXPECT_LT(world.GetPose(ball.body).position.z, -0.4f) << "stopped at the wall's face";
  EXPECT_NEAR(world.GetPose(struck.body).position.z, 0.f, 1e-6f);
  EXPECT_EQ(world.GetVelocityBeforeStep(struck.body), glm::vec3(0.f));
}

TEST(HeldBodiesTest, FreedPieceFallsAtOnceAndWakesNothingElse) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  const Placed floor = AddFloor(world);
  const std::vector<Placed> wall = HeldWall(world, 4, 3);
  StepFor(world, 0.5f);
  // Knock out a bottom piece: what stands on it is held, so nothing wakes.
  world.RemoveBody(wall[1].body);
  world.Step(kStep);
  EXPECT_EQ(world.GetStats().awakeBodies, 0);
  // Free the piece above the gap, with held pieces beside and above it.
  const Placed& freed = wall[5];
  world.SetFreeze(freed.body, Freeze::None);
  EXPECT_FLOAT_EQ(world.GetMass(freed.body), 2.f);
  world.Step(kStep);
  EXPECT_LT(world.GetPose(freed.body).position.y, 1.5f - 1e-4f) << "falls from the first step";
  EXPECT_EQ(world.GetStats().awakeBodies, 1);
  StepFor(world, 1.f);
  EXPECT_NEAR(world.GetPose(freed.body).position.y, 0.5f, 0.05f);
  EXPECT_EQ(events.Count(false, freed.collider, floor.collider), 1);
  for (size_t i = 0; i < wall.size(); ++i) {
    if (i != 1 && i != 5) {
      EXPECT_NEAR(world.GetPose(wall[i].body).position.y, 0.5f + static_cast<float>(i / 4), 1e-6f);
    }
  }

  // Holding it again stops it where it is, whatever it was doing.
  world.SetVelocity(freed.body, {0, 5, 0});
  world.Step(kStep);
  world.SetFreeze(freed.body, Freeze::All);
  const float heldAt = world.GetPose(freed.body).position.y;
  StepFor(world, 0.5f);
  EXPECT_NEAR(world.GetPose(freed.body).position.y, heldAt, 1e-6f);
  EXPECT_EQ(world.GetStats().movingBodies, 0);
}

// Freed and held again in place (no removal from the world): what it stands on, and what it then
// holds up, is found at once.
TEST(HeldBodiesTest, FreedPieceRestsOnTheHeldPieceBelowAndHeldAgainHoldsWhatFallsOnIt) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  AddFloor(world);
  const std::vector<Placed> wall = HeldWall(world, 3, 3);
  StepFor(world, 0.2f);
  const Placed& top = wall[7];
  const Placed& below = wall[4];
  world.SetFreeze(top.body, Freeze::None);
  StepFor(world, 1.f);
  EXPECT_NEAR(world.GetPose(top.body).position.y, 2.5f, 0.01f) << "stands on the held piece, not in it";
  EXPECT_EQ(events.Count(false, top.collider, below.collider), 1);
  EXPECT_EQ(world.GetStats().movingBodies, 1);

  // Held again, a box dropped on it stops on it.
  world.SetFreeze(top.body, Freeze::All);
  const Placed dropped = AddDynamicBox(world, {1, 4.f, 0}, glm::vec3(0.5f));
  StepFor(world, 1.5f);
  EXPECT_NEAR(world.GetPose(dropped.body).position.y, 3.25f, 0.02f);
  EXPECT_NEAR(world.GetPose(top.body).position.y, 2.5f, 0.01f);
  EXPECT_EQ(events.Count(false, dropped.collider, top.collider), 1);
}

TEST(HeldBodiesTest, HeldBodyWithATriggerSeesAFastBallPass) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  const BodyId part = world.CreateBody({.position = {0, 2, 0}, .gravity = false, .freeze = Freeze::All});
  const ColliderId box =
      world.AddCollider(part, {.shape = ShapeKind::Box, .size = {2, 2, 0.2f}, .trigger = true});
  const Placed ball =
      AddBall(world, {0, 2, -5}, 0.05f, {.mass = 0.1f, .velocity = {0, 0, 150}, .gravity = false});
  StepFor(world, 0.2f);
  EXPECT_EQ(events.Count(true, box, ball.collider), 1);
  EXPECT_GT(world.GetPose(ball.body).position.z, 5.f) << "a trigger never stops it";
}

constexpr SleepDef kSettling{.speed = 0.6f, .spinDeg = 45.f, .after = 0.3f, .settle = true};

TEST(HeldBodiesTest, LoadedBuildingKeepsItsQueryTreeShallowAndRaysFindTheSamePieces) {
  PhysicsWorld world;
  const std::vector<Placed> wall = HeldWall(world, 64, 32);  // 2,048 pieces, added in rows
  // Rays along rows, before the pieces reach Bullet's tree of still things and after.
  auto hits = [&] {
    std::vector<ColliderId> found;
    for (int row = 0; row < 32; row += 3) {
      const auto hit = world.Raycast({-2.f, 0.5f + row, 0.f}, {1, 0, 0}, 100.f);
      found.push_back(hit ? hit->collider : ColliderId{});
    }
    return found;
  };
  const std::vector<ColliderId> before = hits();
  for (int step = 0; step < 3; ++step) world.Step(kStep);
  // Grown one insert at a time the tree is about 30 deep; balanced it is about log2(2,048) + a few.
  EXPECT_LE(world.StillTreeDepth(), 16);
  EXPECT_EQ(hits(), before);
  EXPECT_EQ(before.front(), wall[0].collider);

  // A third as many again arrive in play (debris settling, a part's pieces shown), in front of
  // the wall: they are built into a balanced part of their own, and rays find them and the rest.
  std::vector<Placed> more;
  for (int row = 0; row < 11; ++row)
    for (int column = 0; column < 64; ++column)
      more.push_back(
          AddDynamicBox(world, {column * 1.f, 0.5f + row, 2.f}, glm::vec3(1.f), {.freeze = Freeze::All}));
  const auto ray = [&](glm::vec3 from, glm::vec3 direction) {
    const auto hit = world.Raycast(from, direction, 200.f);
    return hit ? hit->collider : ColliderId{};
  };
  for (int step = 0; step < 3; ++step) world.Step(kStep);
  EXPECT_LE(world.StillTreeDepth(), 17);
  EXPECT_EQ(hits(), before);
  EXPECT_EQ(ray({-2.f, 9.5f, 2.f}, {1, 0, 0}), more[9 * 64].collider);
  EXPECT_EQ(ray({40.f, 20.f, 2.f}, {0, -1, 0}), more[10 * 64 + 40].collider);
}

// Settling debris: still for its sleep time it is held on its own; a strike, a push or the loss
// of its support sets it moving again, with what rests on it.
TEST(SettlingTest, StillDebrisIsHeldUntilStruckPushedOrLeftUnsupported) {
  PhysicsWorld world;
  const Placed platform = AddStaticBox(world, {0, 1, 0}, {6, 0.2f, 6});
  AddFloor(world);
  const Placed lower = AddDynamicBox(world, {0, 1.6f, 0}, glm::vec3(1.f), {.sleep = kSettling});
  const Placed upper = AddDynamicBox(world, {0, 2.6f, 0}, glm::vec3(1.f), {.sleep = kSettling});
  const Placed side = AddDynamicBox(world, {2, 1.6f, 0}, glm::vec3(1.f), {.sleep = kSettling});
  StepFor(world, 1.f);
  EXPECT_EQ(world.GetStats().movingBodies, 0) << "all three settled";
  EXPECT_TRUE(world.IsSleeping(upper.body));

  // A fast ball knocks the side box loose (the ball itself bounced off a fixed box: a bullet's push
  // comes from its explosion force); a second ball then moves it.
  const Placed ball =
      AddBall(world, {2, 1.6f, -5}, 0.1f, {.mass = 2.f, .velocity = {0, 0, 30}, .gravity = false});
  StepFor(world, 0.2f);
  EXPECT_FALSE(world.IsSleeping(side.body));
  EXPECT_EQ(world.GetStats().movingBodies, 2);
  world.RemoveBody(ball.body);
  const Placed second =
      AddBall(world, {2, 1.6f, -5}, 0.1f, {.mass = 0.2f, .velocity = {0, 0, 30}, .gravity = false});
  StepFor(world, 0.2f);
  EXPECT_GT(world.GetPose(side.body).position.z, 0.1f) << "pushed on along the platform";
  world.RemoveBody(second.body);

  // A push on the lower box moves it, and the box resting on it comes along.
  world.AddExplosionForce(lower.body, 400.f, {-1, 1.6f, 0}, 4.f, 0.f);
  StepFor(world, 0.1f);
  EXPECT_GT(world.GetPose(lower.body).position.x, 0.05f);
  EXPECT_FALSE(world.IsSleeping(upper.body));
  for (int step = 0; step < 200 && world.GetStats().movingBodies > 0; ++step) world.Step(kStep);
  EXPECT_EQ(world.GetStats().movingBodies, 0) << "settled again";

  // Taking the platform away drops everything that had settled on it.
  world.RemoveBody(platform.body);
  StepFor(world, 1.f);
  EXPECT_LT(world.GetPose(lower.body).position.y, 1.f);
  EXPECT_LT(world.GetPose(upper.body).position.y, 2.f);
}

// A guard's bone (kinematic) follows its animation a little every step, and a guard turning writes
// its own body (dynamic, rotation frozen): each wakes what lies around it only when it leaves the
// region it last woke. Its idle sway lets the debris beside it settle, and reaching into that
// debris still knocks it loose.
class SwayingBodyTest : public testing::TestWithParam<BodyType> {};

TEST_P(SwayingBodyTest, LetsDebrisBesideItSettleAndReachingIntoItWakesIt) {
  PhysicsWorld world;
  AddFloor(world);
  const bool kinematic = GetParam() == BodyType::Kinematic;
  const BodyId bone = world.CreateBody(
      {.type = GetParam(), .position = {0, 0.5f, 0}, .freeze = kinematic ? Freeze::None : Freeze::Rotation});
  world.AddCollider(bone, {.shape = ShapeKind::Box, .size = glm::vec3(0.4f)});
  const Placed piece = AddDynamicBox(world, {0.75f, 0.25f, 0}, glm::vec3(0.5f), {.sleep = kSettling});
  float x = 0.f;
  const auto sway = [&](float dx) {
    x += dx;
    world.SetPose(bone, {{x, kinematic ? 0.5f : world.GetPose(bone).position.y, 0}, glm::quat(1, 0, 0, 0)});
    world.Step(kStep);
  };
  for (int step = 0; step < 60; ++step) sway(step % 2 ? 0.004f : -0.004f);
  ASSERT_TRUE(world.IsSleeping(piece.body)) << "settled 0.3 from the swaying body";
  for (int step = 0; step < 16 && world.IsSleeping(piece.body); ++step) sway(0.02f);
  EXPECT_FALSE(world.IsSleeping(piece.body)) << "the body reached into it";
  EXPECT_LE(x, 0.32f) << "woken by the time the body touches it";
}

INSTANTIATE_TEST_SUITE_P(KinematicAndDynamic, SwayingBodyTest,
                         testing::Values(BodyType::Kinematic, BodyType::Dynamic));

// A trigger holds nothing up: a box asleep where a fixed trigger was stays asleep when the trigger
// is moved away (a fixed solid moved away wakes it, and it falls).
TEST(SettlingTest, MovingAFixedTriggerAwayWakesNothingItLeaves) {
  for (const bool trigger : {true, false}) {
    PhysicsWorld world;
    AddFloor(world);
    const Placed shelf = AddStaticBox(world, {0, 1, 0}, {2, 0.2f, 2}, trigger);
    const Placed box = AddDynamicBox(world, {0, trigger ? 0.5f : 1.6f, 0}, glm::vec3(1.f));
    StepFor(world, 3.f);
    ASSERT_TRUE(world.IsSleeping(box.body)) << (trigger ? "on the floor" : "on the shelf");
    world.SetPose(shelf.body, {{10, 1, 0}, glm::quat(1, 0, 0, 0)});
    world.Step(kStep);
    EXPECT_EQ(world.IsSleeping(box.body), trigger) << (trigger ? "a trigger" : "a solid shelf");
  }
}

}  // namespace
}  // namespace gf::engine
