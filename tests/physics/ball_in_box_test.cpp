// A bullet inside a gate's or a part's trigger box: the near callback tells whether the ball's core
// is inside the box's core from the ball's centre, without Bullet's distance query. It must never
// answer otherwise than that query, and must leave the close calls to it.
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <gtest/gtest.h>

#include <random>

#include "engine/physics/physics_world_impl.h"

namespace gf::engine {
namespace {

// Bullet's own answer: its distance query between the two cores fails when they overlap.
bool CoresOverlap(const btCollisionObject& ball, const btCollisionObject& box) {
  btGjkEpaSolver2::sResults results;
  const btVector3 guess = box.getWorldTransform().getOrigin() - ball.getWorldTransform().getOrigin();
  return !btGjkEpaSolver2::Distance(
      static_cast<const btConvexShape*>(ball.getCollisionShape()), ball.getWorldTransform(),
      static_cast<const btConvexShape*>(box.getCollisionShape()), box.getWorldTransform(),
      guess.fuzzyZero() ? btVector3(1, 0, 0) : guess, results);
}

TEST(BallInBoxTest, AnswersAsBulletsDistanceQueryDoesAndLeavesTheCloseCallsToIt) {
  btSphereShape ballShape(0.1f);
  btBoxShape boxShape(btVector3(1.5f, 0.4f, 2.f));  // the default margin: the core is 0.04 smaller
  btCollisionObject ball, box;
  ball.setCollisionShape(&ballShape);
  box.setCollisionShape(&boxShape);
  const btVector3 core = boxShape.getHalfExtentsWithoutMargin();

  // Along the box's x axis, unturned, from deep inside to past its side: inside the margin but
  // outside the core is outside.
  box.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(3, 1, -2)));
  const struct {
    float x;
    int expected;
  } along[] = {{0.f, 1},
               {core.x() - 0.01f, 1},
               {core.x() - 1e-4f, 0},
               {core.x() + 1e-4f, 0},
               {core.x() + 0.02f, -1},
               {1.5f, -1},
               {4.f, -1}};
  for (const auto& c : along) {
    ball.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(3 + c.x, 1, -2)));
    EXPECT_EQ(BallInsideBoxCore(ball, box), c.expected) << "x " << c.x;
  }

  // Turned boxes and balls all round their sides: every answer given is Bullet's.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.f, 1.f);
  int decided = 0, inside = 0;
  for (int i = 0; i < 4000; ++i) {
    const btQuaternion turn =
        btQuaternion(btVector3(unit(random), unit(random), unit(random)).normalized(), 3.f * unit(random));
    const btVector3 at(10 * unit(random), 10 * unit(random), 10 * unit(random));
    box.setWorldTransform(btTransform(turn, at));
    // Near the core's sides, within a few centimetres either way.
    const btVector3 local(core.x() * (1.f + 0.05f * unit(random)) * (unit(random) < 0 ? -1 : 1),
                          core.y() * unit(random), core.z() * (1.f + 0.05f * unit(random)));
    ball.setWorldTransform(btTransform(btQuaternion::getIdentity(), box.getWorldTransform()(local)));
    const int answer = BallInsideBoxCore(ball, box);
    if (answer == 0) continue;
    ++decided;
    inside += answer > 0;
    ASSERT_EQ(answer > 0, CoresOverlap(ball, box)) << "case " << i;
  }
  EXPECT_GT(decided, 3000) << "most cases are not close calls";
  EXPECT_GT(inside, 500);
  EXPECT_LT(inside, decided - 500);
}

}  // namespace
}  // namespace gf::engine
