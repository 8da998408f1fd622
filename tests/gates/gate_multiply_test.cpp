// What a gate does with the bullets that fly through it: the stepped fan of copies, the marks that
// keep a gate from multiplying the same bullet twice, and who is never multiplied.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/label.h"
#include "tests/gates/gate_range.h"

namespace gf::game::testing {
namespace {

// Bullets fly along -x at height 6 through gates standing across that line.
constexpr glm::vec3 kStart{14.f, 6.f, 0.f};
constexpr glm::vec3 kAlongX{-45.f, 0.f, 0.f};
constexpr float kGunSpeed = 45.f;   // guns/shotgun.json, the equipped gun
constexpr float kGunDamage = 10.f;  // likewise

engine::Animator* HitAnimator(GateRange& range, const std::string& gate) {
  return range.run().Get<engine::Animator>("/Gates/" + gate + "/GateParent/Body/Mount/Frame/Pulse");
}

struct FanCase {
  int factor;
  std::vector<int32_t> widenAt;     // copy numbers where the fan widens
  std::vector<float> widthPerCopy;  // degrees, in copy order
};

class FanTable : public ::testing::TestWithParam<FanCase> {};

TEST_P(FanTable, CopiesFanOutInStepsWithinTheirWidth) {
  const FanCase& c = GetParam();
  GateRange range(
      {.gates = {{"A", {10, 6, 0}, {{"multiplyValue", c.factor}, {"spread", 12}, {"spreadStateCount", 3}}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  MultiplierObject* gate = range.Gate("A");
  EXPECT_EQ(gate->multiplierText->GetText(), std::to_string(c.factor) + "x");
  EXPECT_EQ(gate->multiplyValue, c.factor - 1);

  Bullet* bullet = range.Fire(ObjectTypes::PlayerBullet, kStart, kAlongX);
  ASSERT_TRUE(range.FramesUntil([&] { return !gate->bulletList.empty(); }));
  EXPECT_EQ(bullet->bulletID, gate->gateID);
  EXPECT_EQ(gate->stateChangeIndex, c.widenAt);
  EXPECT_FLOAT_EQ(gate->calculatedSpread, c.widthPerCopy.back());
  ASSERT_EQ(gate->bulletList.size(), c.widthPerCopy.size());

  const glm::vec3 f(-1.f, 0.f, 0.f);
  for (size_t i = 0; i < gate->bulletList.size(); ++i) {
    Bullet* copy = gate->bulletList[i].get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, bullet);
    EXPECT_EQ(copy->bulletID, gate->gateID);
    EXPECT_FLOAT_EQ(copy->damage, kGunDamage);
    // d = f + deviation in radians, each part within the copy's width.
    const glm::vec3 d = copy->rb->velocity() / kGunSpeed;
    const float bound = c.widthPerCopy[i] * engine::kDegToRad + 1e-4f;
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(d[k] - f[k]), bound) << "copy " << i << " axis " << k;
    // Faces its own flight and started at the gate, a step's flight at most from its plane.
    EXPECT_GT(glm::dot(copy->transform().forward(), glm::normalize(d)), 0.9999f);
    EXPECT_NEAR(copy->transform().position().x, 10.f, kGunSpeed * 0.02f + 0.5f);
  }
}

INSTANTIATE_TEST_SUITE_P(Spread12In3Steps, FanTable,
                         ::testing::Values(FanCase{2, {0}, {4}}, FanCase{3, {0, 1}, {4, 8}},
                                           FanCase{5, {0, 2}, {4, 4, 8, 8}},
                                           FanCase{7, {0, 2, 4}, {4, 4, 8, 8, 12, 12}},
                                           FanCase{10, {0, 3, 6}, {4, 4, 4, 8, 8, 8, 12, 12, 12}}));

class LowFactor : public ::testing::TestWithParam<int> {};

TEST_P(LowFactor, ReadsOneTimesSendsNothingButStillMarksHitsAndSwitchesOff) {
  GateRange range({.gates = {{"A",
                              {10, 6, 0},
                              {{"multiplyValue", GetParam()},
                               {"canTurnOff", true},
                               {"turnOffDelay", 0.2},
                               {"turnOnDuration", 1.0}}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  MultiplierObject* gate = range.Gate("A");
  EXPECT_EQ(gate->multiplierText->GetText(), "1x");
  Bullet* bullet = range.Fire(ObjectTypes::PlayerBullet, kStart, kAlongX);
  ASSERT_TRUE(range.FramesUntil([&] { return bullet->bulletID == gate->gateID; }));
  range.Frames(1);
  EXPECT_EQ(HitAnimator(range, "A")->currentStateName(), "Hit");
  EXPECT_FALSE(gate->canTurnOff) << "the switch-off cycle did not start";
  EXPECT_TRUE(gate->bulletList.empty());
  EXPECT_EQ(range.PlayerBulletCopies(), 1u) << "a factor-1 gate sent out bullets";
  range.Frames(20);
  EXPECT_FALSE(gate->gateParent->IsActive());
}

INSTANTIATE_TEST_SUITE_P(OneZeroNegative, LowFactor, ::testing::Values(1, 0, -3));

// Gate A across the x line at angle 0, gate B across the z line at angle 90: a bullet is flown
// through them one at a time, moved back to a start line between passes.
struct Pass {
  glm::vec3 from, velocity;
};
constexpr Pass kThroughA{{14, 6, 0}, {-45, 0, 0}};
constexpr Pass kThroughB{{0, 6, 14}, {0, 0, -45}};

size_t CopiesAfter(const std::vector<Pass>& passes) {
  GateRange range(
      {.gates = {{"A", {10, 6, 0}, {{"multiplyValue", 2}}}, {"B", {0, 6, 10}, {{"multiplyValue", 2}}}}});
  EXPECT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  Bullet* bullet = range.Fire(ObjectTypes::PlayerBullet, passes[0].from, passes[0].velocity);
  for (const Pass& pass : passes) {
    bullet->rb->Teleport(pass.from);
    bullet->rb->SetVelocity(pass.velocity);
    range.Frames(15);  // 6.75 units: through the gate and out of its trigger
  }
  return range.PlayerBulletCopies() - 1;  // one copy per multiplication at factor 2
}

TEST(GatePasses, AThenBThenAMultipliesThreeTimesAThenAOnce) {
  EXPECT_EQ(CopiesAfter({kThroughA, kThroughB, kThroughA}), 3u);
  EXPECT_EQ(CopiesAfter({kThroughA, kThroughA}), 1u);
}

TEST(GatePasses, EnemyBulletsNeverMultiply) {
  GateRange range({.gates = {{"A", {10, 6, 0}, {{"multiplyValue", 4}}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  Bullet* onItsLayer = range.Fire(ObjectTypes::EnemyBullet, kStart, kAlongX);
  // The same bullet on the player bullets' layer reaches the gate's trigger: the gate logs the
  // entry and leaves the bullet alone.
  Bullet* onPlayerLayer = range.Fire(ObjectTypes::EnemyBullet, kStart + glm::vec3(0, 0, 1), kAlongX);
  onPlayerLayer->object().SetLayer(engine::Physics::NameToLayer(range.run().engine, "PlayerBullet"));
  range.Frames(15);
  EXPECT_EQ(range.EntryLines(), 1);
  EXPECT_EQ(onItsLayer->bulletID, -1);
  EXPECT_EQ(onPlayerLayer->bulletID, -1);
  EXPECT_EQ(range.PlayerBulletCopies(), 0u);
  EXPECT_EQ(HitAnimator(range, "A")->currentStateName(), "Idle");
}

TEST(GatePasses, GatesWithTheSameNumberIgnoreEachOthersBullets) {
  // A and B one behind the other: numbered 0 and 1, B multiplies the bullet and A's copy as well.
  for (const bool numbered : {true, false}) {
    GateRange range(
        {.gates = {{"A", {10, 6, 0}, {{"multiplyValue", 2}}}, {"B", {7, 6, 0}, {{"multiplyValue", 2}}}},
         .numbered = numbered});
    ASSERT_TRUE(range.ok()) << range.error();
    range.Frames(1);
    EXPECT_EQ(range.Gate("B")->gateID, numbered ? 1 : 0);
    range.Fire(ObjectTypes::PlayerBullet, kStart, kAlongX);
    range.Frames(20);
    EXPECT_EQ(range.PlayerBulletCopies(), numbered ? 4u : 2u) << (numbered ? "numbered" : "all number 0");
  }
}

TEST(GatePool, APoolThatMayNotGrowSkipsTheCopiesItCannotGive) {
  GateRange range(
      {.gates = {{"A", {10, 6, 0}, {{"multiplyValue", 10}, {"spread", 12}, {"spreadStateCount", 3}}}},
       .willGrow = false,
       .pooledAmount = 4});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  MultiplierObject* gate = range.Gate("A");
  range.Fire(ObjectTypes::PlayerBullet, kStart, kAlongX);
  ASSERT_TRUE(range.FramesUntil([&] { return !gate->bulletList.empty(); }));
  EXPECT_EQ(gate->bulletList.size(), 3u) << "four copies in the pool, one of them the fired bullet";
  // The fan still widens by copy number: the three copies it got fly at the first width.
  for (const auto& copy : gate->bulletList) {
    const glm::vec3 d = copy->rb->velocity() / kGunSpeed;
    EXPECT_LE(std::abs(d.y), 4.f * engine::kDegToRad + 1e-4f);
  }
  EXPECT_EQ(range.PlayerBulletCopies(), 4u);
}

}  // namespace
}  // namespace gf::game::testing
