// A gate's switch-off after use, and the end of the level.
#include <gtest/gtest.h>

#include "engine/physics/rigid_body.h"
#include "game/flow/event_manager.h"
#include "tests/gates/gate_range.h"

namespace gf::game::testing {
namespace {

constexpr glm::vec3 kStart{14.f, 6.f, 0.f};
// From x = 14 to the gate at x = 10 is 4 units, which takes about 0.09 s at this speed.
constexpr glm::vec3 kAlongX{-45.f, 0.f, 0.f};

TEST(GateSwitchOff, HiddenAtTheDelayShownAgainAfterTheOffTimeOneCyclePerUse) {
  // Gate A is due to hide 0.5 s after use and to return 1 s later, at 1.5 s. The second gate is
  // used as well but may not switch off, and serves as the control.
  GateRange range(
      {.gates = {
           {"A",
            {10, 6, 0},
            {{"multiplyValue", 2}, {"canTurnOff", true}, {"turnOffDelay", 0.5}, {"turnOnDuration", 1.0}}},
           {"Never", {0, 6, 10}, {{"multiplyValue", 2}, {"canTurnOff", false}}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  MultiplierObject* gate = range.Gate("A");
  MultiplierObject* never = range.Gate("Never");
  range.Fire(ObjectTypes::PlayerBullet, kStart, kAlongX);
  range.Fire(ObjectTypes::PlayerBullet, {0, 6, 14}, {0, 0, -45});
  ASSERT_TRUE(range.FramesUntil([&] { return !gate->bulletList.empty(); }));
  // All later times count from here, the moment a bullet is first seen in the gate's list.
  const double used = range.time();
  // Runs to a time since the first use, not for a further stretch, so the checks do not add up
  // their errors. It gives up after 400 frames.
  const auto at = [&](double t) { range.FramesUntil([&] { return range.time() >= used + t; }, 400); };

  at(0.45);
  EXPECT_TRUE(gate->gateParent->IsActive());
  at(0.55);
  EXPECT_FALSE(gate->gateParent->IsActive());
  // Switched off, the gate still multiplies (its trigger is on the gate's own object), and the
  // cycle under way is not started again.
  const size_t before = range.PlayerBulletCopies();
  range.Fire(ObjectTypes::PlayerBullet, kStart, kAlongX);
  range.Frames(10);
  // The fired bullet alone adds one, so only copies made by the hidden gate can push the count
  // past before + 1.
  EXPECT_GT(range.PlayerBulletCopies(), before + 1);
  at(1.45);
  EXPECT_FALSE(gate->gateParent->IsActive());
  // The flag also marks a cycle under way: it is cleared by the use and set again when the gate
  // returns.
  EXPECT_FALSE(gate->canTurnOff);
  at(1.55);
  EXPECT_TRUE(gate->gateParent->IsActive());
  EXPECT_TRUE(gate->canTurnOff);
  // The next use starts the next cycle.
  range.Fire(ObjectTypes::PlayerBullet, kStart, kAlongX);
  range.Frames(10);
  EXPECT_FALSE(gate->canTurnOff);
  // The second use comes soon after 1.55 s, so its 0.5 s delay ends by about 2.2 s and the gate
  // stays hidden for another second. 2.3 s falls inside that stretch.
  at(2.3);
  EXPECT_FALSE(gate->gateParent->IsActive());
  // Without canTurnOff a used gate never switches off.
  EXPECT_FALSE(never->bulletList.empty());
  EXPECT_TRUE(never->gateParent->IsActive());
}

TEST(GateLevelEnd, ALossLeavesTheGatesAWinTakesThemAllAway) {
  GateRange range(
      {.gates = {{"A", {10, 6, 0}, {{"currentMovementType", 1}, {"rotationSpeed", 30}}}, {"B", {0, 6, 10}}}});
  ASSERT_TRUE(range.ok()) << range.error();
  range.Frames(1);
  EventManager::LoseEvent(GameStates::Lose);
  range.Frames(10);
  EXPECT_TRUE(range.run().Find("/Gates/A")->IsActive());
  EXPECT_TRUE(range.run().Find("/Gates/B")->IsActive());
  // Gate A was set up to rotate, so a growing angle shows that it still runs after the loss.
  const float angle = range.Gate("A")->multiplierAngle;
  range.Frames(10);
  EXPECT_GT(range.Gate("A")->multiplierAngle, angle) << "after a loss the gates keep moving";
  EventManager::WinEvent(GameStates::Win);
  // No frame runs after the win, so the gates have to be switched off within the event call
  // itself.
  EXPECT_FALSE(range.run().Find("/Gates/A")->IsActive());
  EXPECT_FALSE(range.run().Find("/Gates/B")->IsActive());
}

}  // namespace
}  // namespace gf::game::testing
