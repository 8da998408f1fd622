// The narrowphase only where it can find something: pairs whose bounds are apart, or whose convex
// shapes a direction shows apart, are passed over, and a trigger entered by a convex body keeps
// its entry while the body is inside. Nothing may be missed for it: approaching bodies still
// meet, and a body leaving a trigger enters it again when it comes back.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

// A flat diamond (an octahedron squashed along y), `half` wide: a convex hull whose bounds reach
// well past its faces, so neighbours' bounds meet long before the diamonds do.
std::vector<glm::vec3> Diamond(float half, float height) {
  return {{half, 0, 0}, {-half, 0, 0}, {0, 0, half}, {0, 0, -half}, {0, height, 0}, {0, -height, 0}};
}

Placed AddDiamond(PhysicsWorld& world, glm::vec3 position, glm::quat rotation, BodyDef def = {}) {
  def.position = position;
  def.rotation = rotation;
  const BodyId body = world.CreateBody(def);
  return {body, world.AddCollider(body, {.shape = ShapeKind::ConvexHull, .points = Diamond(1.f, 0.5f)})};
}

TEST(NarrowphaseTest, ConvexBodiesWhoseBoundsMeetLongBeforeThemStillMeetAndRest) {
  // A diamond floated at one held turned 45°, and one dropped onto another's tilted edge.
  struct Case {
    const char* what;
    glm::vec3 start, velocity;
    bool gravity;
    glm::quat turn;
  };
  const Case cases[] = {
      {"floated into", {-3.f, 0.5f, 0.f}, {2.f, 0, 0}, false, glm::angleAxis(0.785f, glm::vec3(0, 1, 0))},
      {"dropped on", {0.6f, 3.f, 0.6f}, {0, 0, 0}, true, glm::angleAxis(0.4f, glm::vec3(1, 0, 1) * 0.7071f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsWorld world;
    EventRecorder events;
    world.SetContactListener(&events);
    AddFloor(world);
    const Placed held = AddDiamond(world, {0, 0.5f, 0}, c.turn, {.freeze = Freeze::All});
    const Placed moving =
        AddDiamond(world, c.start, glm::quat(1, 0, 0, 0), {.velocity = c.velocity, .gravity = c.gravity});
    StepFor(world, 3.f);
    EXPECT_EQ(events.Count(false, moving.collider, held.collider), 1) << "they met";
    // Against or on the held one, never in it: two of these diamonds cannot come closer than
    // about their height (stacked flat, centre to centre).
    const glm::vec3 at = world.GetPose(moving.body).position;
    EXPECT_GT(glm::distance(at, glm::vec3(0, 0.5f, 0)), 0.9f) << at.x << " " << at.y << " " << at.z;
    EXPECT_NEAR(world.GetPose(held.body).position.y, 0.5f, 1e-6f);
  }
}

TEST(NarrowphaseTest, ConvexBodyInsideATriggerIsInOnceAndEntersAgainAfterLeaving) {
  PhysicsWorld world;
  EventRecorder events;
  world.SetContactListener(&events);
  const Placed trigger = AddStaticBox(world, {0, 0, 0}, {2, 2, 2}, true);
  const Placed diamond =
      AddDiamond(world, {-4, 0, 0}, glm::quat(1, 0, 0, 0), {.velocity = {3, 0, 0}, .gravity = false});
  StepFor(world, 1.3f);  // in, halfway through
  ASSERT_EQ(events.Count(true, trigger.collider, diamond.collider), 1);
  StepFor(world, 1.5f);  // out on the far side
  EXPECT_GT(world.GetPose(diamond.body).position.x, 2.f);
  world.SetVelocity(diamond.body, {-3, 0, 0});
  StepFor(world, 1.f);  // back in
  EXPECT_EQ(events.Count(true, trigger.collider, diamond.collider), 2);
  // At rest inside it, it stays in.
  world.SetVelocity(diamond.body, {0, 0, 0});
  world.SetPose(diamond.body, {{0, 0, 0}, glm::quat(1, 0, 0, 0)});
  StepFor(world, 1.f);
  EXPECT_EQ(events.Count(true, trigger.collider, diamond.collider), 2);
}

// A building part's trigger box and its own pieces are one family: a piece inside it enters
// nothing, while a piece of another part does, and the family's solids still meet.
TEST(NarrowphaseTest, BodiesOfOneFamilyMissEachOthersTriggersOnly) {
  for (const uint32_t pieceFamily : {5u, 6u, 0u}) {
    SCOPED_TRACE(pieceFamily);
    PhysicsWorld world;
    EventRecorder events;
    world.SetContactListener(&events);
    const BodyId part =
        world.CreateBody({.position = {0, 1, 0}, .gravity = false, .freeze = Freeze::All, .family = 5});
    const ColliderId box =
        world.AddCollider(part, {.shape = ShapeKind::Box, .size = {3, 3, 3}, .trigger = true});
    const Placed held =
        AddDiamond(world, {0, 0, 0}, glm::quat(1, 0, 0, 0), {.freeze = Freeze::All, .family = 5});
    const Placed piece = AddDiamond(world, {0, 2, 0}, glm::quat(1, 0, 0, 0), {.family = pieceFamily});
    StepFor(world, 1.f);
    EXPECT_EQ(events.Count(true, box, piece.collider), pieceFamily == 5 ? 0 : 1);
    EXPECT_EQ(events.Count(false, piece.collider, held.collider), 1) << "lands on a solid of the family";
  }
}

}  // namespace
}  // namespace gf::engine
