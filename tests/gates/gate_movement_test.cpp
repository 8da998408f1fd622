// Gates on their cylinder round the movement base: start placement and facing, circling, swinging
// with pauses and an unclamped overshoot, rising and sinking between heights relative to the
// authored one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "tests/gates/gate_range.h"

namespace gf::game::testing {
namespace {

constexpr float kStep = 0.02f;  // seconds per physics step

glm::vec3 Pos(MultiplierObject* g) {
  return g->transform().position();
}

// The gate's forward points at the axis, level.
void ExpectFacesAxis(MultiplierObject* g) {
  const glm::vec3 p = Pos(g);
  const glm::vec3 toAxis = glm::normalize(glm::vec3(-p.x, 0.f, -p.z));
  EXPECT_NEAR(glm::dot(g->transform().forward(), toAxis), 1.f, 1e-4f) << g->object().name();
}

float AngleOf(glm::vec3 p) {
  return std::atan2(p.z, p.x) / 0.017453292f;
}

TEST(GateMovement, EveryKindIsPlacedOnItsCircleAndFacesTheAxis) {
  GateRange range(
      {.gates = {{"Still", {6, 5, 8}, {{"currentMovementType", 0}}},
                 {"Circling", {0, 5, 10}, {{"currentMovementType", 1}, {"rotationSpeed", -30}}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  MultiplierObject* still = range.Gate("Still");
  MultiplierObject* circling = range.Gate("Circling");
  EXPECT_NEAR(still->distanceToBuilding, 10.f, 1e-4f);
  EXPECT_NEAR(still->multiplierAngle, AngleOf({6, 5, 8}), 1e-3f);
  EXPECT_NEAR(glm::distance(Pos(still), glm::vec3(6, 5, 8)), 0.f, 1e-4f);
  ExpectFacesAxis(still);

  // A negative speed circles the other way: from 90 degrees towards 0, at 30 degrees a second.
  range.Frames(60);
  EXPECT_NEAR(glm::distance(Pos(still), glm::vec3(6, 5, 8)), 0.f, 1e-4f) << "a still gate moved";
  EXPECT_NEAR(circling->multiplierAngle, 60.f, 1.5f);
  EXPECT_LT(AngleOf(Pos(circling)), 90.f - 25.f);
  EXPECT_NEAR(glm::length(glm::vec3(Pos(circling).x, 0, Pos(circling).z)), 10.f, 1e-3f);
  EXPECT_NEAR(Pos(circling).y, 5.f, 1e-4f);
  ExpectFacesAxis(circling);
}

TEST(GateMovement, RisingGateRunsBetweenHeightsRelativeToItsOwnAndPausesAtEachEnd) {
  GateRange range({.gates = {{"Rising",
                              {10, 5, 0},
                              {{"currentMovementType", 2},
                               {"upDownSpeed", 2},
                               {"heightMinMax", {-1, 2}},
                               {"waitDuration", 0.5}}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  MultiplierObject* gate = range.Gate("Rising");
  EXPECT_FLOAT_EQ(gate->heightMinMax.x, 4.f);
  EXPECT_FLOAT_EQ(gate->heightMinMax.y, 7.f);
  const glm::quat facing = gate->transform().rotation();
  float lowest = 1e9f, highest = -1e9f;
  int pausedFrames = 0, turns = 0;
  bool wasRising = gate->isUp;
  for (int i = 0; i < 60 * 8; ++i) {
    range.Frames(1);
    const glm::vec3 p = Pos(gate);
    lowest = std::min(lowest, p.y);
    highest = std::max(highest, p.y);
    EXPECT_NEAR(p.x, 10.f, 1e-4f);
    EXPECT_NEAR(p.z, 0.f, 1e-4f);
    pausedFrames += gate->canMove ? 0 : 1;
    if (gate->isUp != wasRising) ++turns;
    wasRising = gate->isUp;
  }
  // Reaches both ends, passing each by at most one step's climb, and pauses there.
  EXPECT_GE(highest, 7.f);
  EXPECT_LE(highest, 7.f + 2.f * kStep + 1e-4f);
  EXPECT_LE(lowest, 4.f);
  EXPECT_GE(lowest, 4.f - 2.f * kStep - 1e-4f);
  EXPECT_GE(turns, 3);
  EXPECT_NEAR(pausedFrames, turns * 30, turns * 2) << "half a second at each end";
  EXPECT_NEAR(glm::dot(gate->transform().rotation(), facing), 1.f, 1e-5f) << "a rising gate turned";
}

TEST(GateMovement, SwingingGateTurnsBackPastItsLimitsWithoutClampingAndPausesFirst) {
  GateRange range({.gates = {{"Swing",
                              {10, 5, 0},
                              {{"currentMovementType", 3},
                               {"rotationSpeed", 30},
                               {"angleMinMax", {-20, 20}},
                               {"waitDuration", 0.3}}},
                             {"Back",
                              {-10, 5, 0},
                              {{"currentMovementType", 3},
                               {"rotationSpeed", 30},
                               {"angleMinMax", {0, 40}},
                               {"waitDuration", 0.3}}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  MultiplierObject* swing = range.Gate("Swing");
  MultiplierObject* back = range.Gate("Back");
  EXPECT_FLOAT_EQ(swing->angleMinMax.x, -20.f);
  EXPECT_FLOAT_EQ(back->angleMinMax.x, 180.f);
  EXPECT_FLOAT_EQ(back->angleMinMax.y, 220.f);
  // With its smallest angle at its start the gate turns back after its first step, pausing first.
  ASSERT_TRUE(range.FramesUntil([&] { return !back->canMove; }, 5));
  EXPECT_NEAR(back->multiplierAngle, 180.f - 30.f * kStep, 1e-3f);
  EXPECT_TRUE(back->isLeft);
  range.Frames(25);  // the 0.3 s pause and a little more
  EXPECT_FALSE(back->isLeft);
  EXPECT_GT(back->multiplierAngle, 181.f);
  EXPECT_LT(Pos(back).z, -0.1f) << "it swings on towards its largest angle (past 180 degrees)";

  // 0.6 degrees a step from 0 to -20 lands at -20.4: the angle is left there, not clamped.
  ASSERT_TRUE(range.FramesUntil([&] { return !swing->canMove; }, 120));
  EXPECT_TRUE(swing->isLeft);
  EXPECT_NEAR(swing->multiplierAngle, -20.4f, 0.05f);
  range.Frames(25);
  EXPECT_FALSE(swing->isLeft);
  ASSERT_TRUE(range.FramesUntil([&] { return !swing->canMove; }, 200));
  EXPECT_GE(swing->multiplierAngle, 20.f);
  EXPECT_LT(swing->multiplierAngle, 20.f + 0.6f + 1e-3f);
  ExpectFacesAxis(swing);
}

TEST(GateMovement, ABaseTurnedAtStartMovesTheGateRoundItsCircle) {
  // Measured against the turned base's right axis, the gate at (10, 5, 0) reads 30 degrees and is
  // laid out at 30 degrees from world x.
  GateRange range({.gates = {{"Still", {10, 5, 0}}}, .baseYawDegrees = 30.f});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  MultiplierObject* gate = range.Gate("Still");
  EXPECT_NEAR(gate->multiplierAngle, 30.f, 1e-3f);
  EXPECT_NEAR(glm::distance(Pos(gate), glm::vec3(8.660254f, 5.f, 5.f)), 0.f, 1e-3f);
  ExpectFacesAxis(gate);
}

}  // namespace
}  // namespace gf::game::testing
