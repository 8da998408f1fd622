// Bullets register on gates at every speed the guns use and well beyond, also the copies a gate has
// just made that fly straight into a second gate close behind it.
#include <gtest/gtest.h>

#include "engine/physics/rigid_body.h"
#include "tests/gates/gate_range.h"

namespace gf::game::testing {
namespace {

class GateSweep : public ::testing::TestWithParam<float> {};

TEST_P(GateSweep, BulletAndItsCopiesMeetBothGatesOfAPair) {
  // A and B 1.2 units apart: at 70 units/s and up a single step carries a bullet through both.
  const float speed = GetParam();
  GateRange range(
      {.gates = {{"A", {10, 6, 0}, {{"multiplyValue", 3}}}, {"B", {8.8f, 6, 0}, {{"multiplyValue", 2}}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  range.Fire(ObjectTypes::PlayerBullet, {14, 6, 0}, {-speed, 0, 0});
  range.Frames(30);
  // A: 2 copies; B: 1 copy each for the bullet and A's two copies.
  EXPECT_EQ(range.PlayerBulletCopies(), 1u + 2u + 3u);
  EXPECT_EQ(range.Gate("B")->bulletList.size(), 1u);
}

// The four guns' speeds (guns/*.json) and a much faster shot.
INSTANTIATE_TEST_SUITE_P(GunSpeeds, GateSweep, ::testing::Values(45.f, 55.f, 60.f, 70.f, 300.f));

}  // namespace
}  // namespace gf::game::testing
