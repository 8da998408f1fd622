// Joints: limits under gravity, rigid holds, removal with bodies, bad definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "tests/physics/physics_test_util.h"

namespace gf::engine {
namespace {
using namespace test;

// Degrees per radian (180 / pi): the joint limits are given in degrees, while atan2 and acos
// return radians.
constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kOvershoot = 8.f;  // degrees past a limit while a hard swing is caught

// A 1-unit rod along +x from `hinge`, its body frame at the rod's middle.
Placed AddRod(PhysicsWorld& world, glm::vec3 hinge, glm::vec3 along = {1, 0, 0}) {
  // The centre lies half a unit from the hinge, so one end sits exactly on it. For along = {1, 0,
  // 0} the size is {1, 0.1, 0.1}. The abs keeps the size positive for a rod that points down, such
  // as {0, -1, 0}.
  return AddDynamicBox(world, hinge + along * 0.5f, glm::abs(along) * 0.9f + glm::vec3(0.1f));
}

// Turns the direction the rod was built in by the body's present rotation. `along` must be the
// same vector that AddRod was given, because AddRod sets no rotation and the rod's shape carries
// the direction.
glm::vec3 RodDirection(const PhysicsWorld& world, BodyId rod, glm::vec3 along) {
  return world.GetPose(rod).rotation * along;
}

// Limits and the expected rest angle, in degrees about +z with 0 being level along +x. Gravity
// drives the rod towards negative angles.
struct HingeCase {
  float lower, upper;
  float restAngle;  // where gravity leaves a rod that starts level
};

class HingeLimitTest : public testing::TestWithParam<HingeCase> {};

TEST_P(HingeLimitTest, RodHingedToTheWorldHangsAtItsLimit) {
  const HingeCase c = GetParam();
  PhysicsWorld world;
  const glm::vec3 hinge{0, 5, 0};
  const Placed rod = AddRod(world, hinge);
  // With no bodyB given the rod is hinged to the world itself. The axis +z makes a positive angle
  // lift the rod's free end.
  const JointId joint = world.CreateJoint({.bodyA = rod.body,
                                           .kind = JointKind::Hinge,
                                           .anchor = hinge,
                                           .axis = {0, 0, 1},
                                           .lowerLimit = c.lower,
                                           .upperLimit = c.upper});
  ASSERT_TRUE(world.IsAlive(joint));
  // The extremes start outside any possible angle, so the first step replaces both.
  float lowest = 1e9f, highest = -1e9f;
  // 150 steps of 0.02 s cover 3 s, enough to catch the swing on the way and the rest position at
  // the end.
  for (int i = 0; i < 150; ++i) {
    world.Step(kStep);
    const glm::vec3 dir = RodDirection(world, rod.body, {1, 0, 0});
    // The widest range allowed, 90 degrees plus the overshoot, stays well clear of the jump at
    // 180, so the angle can be compared directly.
    const float angle = std::atan2(dir.y, dir.x) * kRadToDeg;  // right-hand turn about +z
    lowest = std::min(lowest, angle);
    highest = std::max(highest, angle);
    EXPECT_NEAR(dir.z, 0.f, 1e-3f) << "a hinge turns about its axis only";
  }
  // Bullet's limits are stiff springs: a swing may run a few degrees past before it is pulled back.
  EXPECT_GE(lowest, c.lower - kOvershoot);
  EXPECT_LE(highest, c.upper + kOvershoot);
  const glm::vec3 dir = RodDirection(world, rod.body, {1, 0, 0});
  // The final angle gets a tighter margin (3 degrees) than the swing (8), because by now the rod
  // should have come to rest against its limit.
  EXPECT_NEAR(std::atan2(dir.y, dir.x) * kRadToDeg, c.restAngle, 3.f);
  // The rod's end stays on the hinge.
  const Pose pose = world.GetPose(rod.body);
  // Going back half a unit from the centre along the rod gives its hinged end, the reverse of the
  // offset used in AddRod.
  EXPECT_LT(glm::distance(pose.position - dir * 0.5f, hinge), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Cases, HingeLimitTest,
                         testing::Values(HingeCase{-30.f, 30.f, -30.f}, HingeCase{-75.f, 10.f, -75.f},
                                         HingeCase{0.f, 90.f, 0.f}));

struct ConeCase {
  glm::vec3 push;  // sideways speed given to the pendulum's tip
  float maxSwing;  // the cone's half-angle in that direction
};

class ConeLimitTest : public testing::TestWithParam<ConeCase> {};

// A pendulum under a kinematic block, twist axis down, swing axis +x: swing 1 is 20° towards x,
// swing 2 is 60° towards z.
TEST_P(ConeLimitTest, PushedPendulumSwingsNoFurtherThanItsCone) {
  PhysicsWorld world;
  const glm::vec3 top{0, 5, 0};
  // The block's underside is at y = 5.25 - 0.25 = 5, just where the rod's upper end begins. Being
  // kinematic, it is not dragged along by the swinging rod.
  const Placed holder =
      AddDynamicBox(world, top + glm::vec3(0, 0.25f, 0), glm::vec3(0.5f), {.type = BodyType::Kinematic});
  const Placed bob = AddRod(world, top, {0, -1, 0});
  const JointId joint = world.CreateJoint({.bodyA = bob.body,
                                           .bodyB = holder.body,
                                           .kind = JointKind::ConeTwist,
                                           .anchor = top,
                                           .axis = {0, -1, 0},
                                           .swingAxis = {1, 0, 0},
                                           .swingLimit1 = 20.f,
                                           .swingLimit2 = 60.f,
                                           .twistLimit = 10.f});
  ASSERT_TRUE(world.IsAlive(joint));
  // The push comes after the joint exists, so the joint constrains the motion from the first step
  // on.
  world.SetVelocity(bob.body, GetParam().push);
  float widest = 0.f;
  for (int i = 0; i < 100; ++i) {
    world.Step(kStep);
    const glm::vec3 dir = RodDirection(world, bob.body, {0, -1, 0});
    // -dir.y is the cosine of the angle between the rod and straight down. Rounding can take it
    // slightly past 1, where acos would return NaN, hence the clamp.
    widest = std::max(widest, std::acos(std::clamp(-dir.y, -1.f, 1.f)) * kRadToDeg);
  }
  EXPECT_LE(widest, GetParam().maxSwing + kOvershoot);
  // Together with the upper bound this leaves 12..28 degrees for the narrow direction and 52..68
  // for the wide one. A pendulum that hardly moved would otherwise pass.
  EXPECT_GE(widest, GetParam().maxSwing - 8.f) << "a hard push reaches the limit";
  // A held centre moves on a sphere of radius 0.5, so at angle t it is 2 * 0.5 * sin(t / 2) from
  // its hanging place: about 0.56 at 68 degrees. A rod that came loose would be much further away
  // after 2 s.
  EXPECT_LT(glm::distance(world.GetPose(bob.body).position, top + glm::vec3(0, -0.5f, 0)), 0.6f);
}

// The two ranges of accepted angles do not overlap, so exchanging swing 1 and swing 2 fails both
// cases.
INSTANTIATE_TEST_SUITE_P(Cases, ConeLimitTest,
                         testing::Values(ConeCase{{6, 0, 0}, 20.f}, ConeCase{{0, 0, 6}, 60.f}));

TEST(JointsTest, FixedPairFallsAsOneAndIgnoresItsOwnOverlap) {
  PhysicsWorld world;
  AddFloor(world);
  // Two boxes overlapping by half: joined bodies must not push each other apart.
  const Placed a = AddDynamicBox(world, {0, 3, 0});
  const Placed b = AddDynamicBox(world, {0.5f, 3.2f, 0});
  // The anchor is the midpoint between the two centres, inside both boxes.
  ASSERT_TRUE(world.IsAlive(world.CreateJoint(
      {.bodyA = a.body, .bodyB = b.body, .kind = JointKind::Fixed, .anchor = {0.25f, 3.1f, 0}})));
  const glm::vec3 offset = b.body == a.body ? glm::vec3(0.f) : glm::vec3(0.5f, 0.2f, 0);
  StepFor(world, 3.f);
  const Pose pa = world.GetPose(a.body), pb = world.GetPose(b.body);
  // Undoing a's rotation expresses b's place in a's own frame, so the pair may tumble on landing
  // and still keep the offset it was joined with.
  EXPECT_NEAR(glm::distance(glm::inverse(pa.rotation) * (pb.position - pa.position), offset), 0.f, 0.02f);
  // The dot product of two unit quaternions is the cosine of half the angle between them, so 0.999
  // allows about 5 degrees. The abs is needed because q and -q are the same rotation.
  EXPECT_GT(std::abs(glm::dot(pa.rotation, pb.rotation)), 0.999f);
  EXPECT_LT(pa.position.y, 1.5f) << "the pair fell to the floor";
}

TEST(JointsTest, RemovingABodyRemovesItsJointsAndFreesTheOther) {
  PhysicsWorld world;
  const glm::vec3 hinge{0, 5, 0};
  // The block's right face is at x = -0.05, so it does not touch the rod, which begins at x = 0.
  // Only the joint can hold the rod up.
  const Placed holder =
      AddDynamicBox(world, hinge + glm::vec3(-0.3f, 0, 0), glm::vec3(0.5f), {.type = BodyType::Kinematic});
  const Placed rod = AddRod(world, hinge);
  const JointId joint = world.CreateJoint({.bodyA = rod.body,
                                           .bodyB = holder.body,
                                           .kind = JointKind::ConeTwist,
                                           .anchor = hinge,
                                           .axis = {1, 0, 0}});
  ASSERT_TRUE(world.IsAlive(joint));
  EXPECT_EQ(world.GetJoints(rod.body), std::vector<JointId>{joint});
  StepFor(world, 0.5f);
  // The rod's centre is 0.5 from the anchor at y = 5, so it cannot sink below about 4.5 while the
  // joint holds.
  EXPECT_GT(world.GetPose(rod.body).position.y, 4.f) << "held while joined";
  world.RemoveBody(holder.body);
  EXPECT_FALSE(world.IsAlive(joint));
  EXPECT_TRUE(world.GetJoints(rod.body).empty());
  world.RemoveJoint(joint);  // a stale handle does nothing
  StepFor(world, 1.f);
  EXPECT_LT(world.GetPose(rod.body).position.y, 0.f) << "falls freely once the joint is gone";
  // A new joint may reuse the slot; the old handle still reads as dead.
  const JointId again = world.CreateJoint({.bodyA = rod.body, .kind = JointKind::Fixed, .anchor = {0, 0, 0}});
  EXPECT_TRUE(world.IsAlive(again));
  EXPECT_FALSE(world.IsAlive(joint));
  world.RemoveJoint(again);
  EXPECT_FALSE(world.IsAlive(again));
}

// The joint is seated in the body's own frame: colliders added later move the centre of mass but
// not the anchor.
TEST(JointsTest, CollidersAddedAfterTheJointKeepTheAnchor) {
  PhysicsWorld world;
  const glm::vec3 hinge{0, 5, 0};
  // The body starts without a collider and with its origin on the hinge, so the anchor is at {0,
  // 0, 0} in its own frame.
  const BodyId body = world.CreateBody({.position = hinge});
  const JointId joint = world.CreateJoint({.bodyA = body,
                                           .kind = JointKind::Hinge,
                                           .anchor = hinge,
                                           .axis = {0, 0, 1},
                                           .lowerLimit = -90.f,
                                           .upperLimit = 90.f});
  ASSERT_TRUE(world.IsAlive(joint));
  // The box reaches from x = 0 to 1 in the body's frame, which moves the centre of mass half a
  // unit away from the anchor.
  world.AddCollider(body, {.shape = ShapeKind::Box, .center = {0.5f, 0, 0}, .size = {1, 0.1f, 0.1f}});
  StepFor(world, 2.f);
  // A pose gives the body's origin, not its centre of mass, so it has to stay on the hinge while
  // the box swings below.
  EXPECT_LT(glm::distance(world.GetPose(body).position, hinge), 0.02f);
  const glm::vec3 dir = world.GetPose(body).rotation * glm::vec3(1, 0, 0);
  // -90 degrees is both straight down and the lower limit, so gravity and the limit agree on the
  // rest position.
  EXPECT_NEAR(std::atan2(dir.y, dir.x) * kRadToDeg, -90.f, 4.f);
}

TEST(JointsTest, StaticBodyBPinsTheJointAndItsRemovalFreesIt) {
  PhysicsWorld world;
  const glm::vec3 hinge{0, 5, 0};
  const Placed post = AddStaticBox(world, hinge + glm::vec3(-0.3f, 0, 0), glm::vec3(0.5f));
  const Placed rod = AddRod(world, hinge);
  const JointId joint =
      world.CreateJoint({.bodyA = rod.body, .bodyB = post.body, .kind = JointKind::Fixed, .anchor = hinge});
  StepFor(world, 1.f);
  // A fixed joint allows no turn either, so the rod's centre stays level with the anchor and half
  // a unit beside it.
  EXPECT_LT(glm::distance(world.GetPose(rod.body).position, hinge + glm::vec3(0.5f, 0, 0)), 0.02f);
  world.RemoveBody(post.body);
  EXPECT_FALSE(world.IsAlive(joint));
}

TEST(JointsTest, BadDefinitionsAreRefusedWithAReason) {
  PhysicsWorld world;
  const Placed wall = AddStaticBox(world, {0, 0, 0}, glm::vec3(1.f));
  const Placed rod = AddRod(world, {0, 5, 0});
  const Placed gone = AddRod(world, {0, 8, 0});
  world.RemoveBody(gone.body);
  // A definition with one fault, and a piece of the message that must name that fault.
  struct BadCase {
    JointDef def;
    const char* reason;
  };
  // Fields left out keep their defaults, and `rod` is a valid body, so each row is refused for the
  // fault it sets. `gone` is a handle whose body has been removed.
  const BadCase cases[] = {
      {{.bodyA = wall.body}, "body A is static"},
      {{.bodyA = gone.body}, "body A does not exist"},
      {{.bodyA = rod.body, .bodyB = gone.body}, "body B does not exist"},
      {{.bodyA = rod.body, .bodyB = rod.body}, "same body"},
      {{.bodyA = rod.body, .axis = {0, 0, 0}}, "axis must not be zero"},
      {{.bodyA = rod.body, .lowerLimit = 30.f, .upperLimit = -30.f}, "is above upper limit"},
      {{.bodyA = rod.body, .lowerLimit = -270.f}, "within -180..180"},
      {{.bodyA = rod.body, .kind = JointKind::ConeTwist, .swingLimit1 = -5.f}, "within 0..180"},
  };
  for (const BadCase& c : cases) {
    // The world has no log sink of its own here and its messages are read from stderr. The capture
    // must begin before CreateJoint and be collected before the next round, as gtest allows one
    // stderr capture at a time.
    testing::internal::CaptureStderr();
    const JointId id = world.CreateJoint(c.def);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(id.IsValid()) << c.reason;
    EXPECT_NE(log.find("physics: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
  }
  // A refused definition must leave nothing behind on a body that does exist.
  EXPECT_TRUE(world.GetJoints(rod.body).empty());
}

}  // namespace
}  // namespace gf::engine
