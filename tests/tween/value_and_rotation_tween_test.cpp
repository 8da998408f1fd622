// Integer and float tweens through getters and setters; rotation modes; world-space tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math.h"
#include "tests/tween/tween_fixture.h"

namespace gf::engine::testing {
namespace {

class Percentage : public Component {
  GF_COMPONENT(Percentage)
 public:
  int32_t startPercentage = 0;
};
void Percentage::Reflect(TypeBuilder<Percentage>& t) {
  t.Field("startPercentage", &Percentage::startPercentage);
}

// One count from a start value to a target. The last of the three cases starts on its target; it
// must still report eight updates and finish once.
struct CountUp {
  int32_t from, to;
};

TEST(IntTween, CountsUpInWholeNumbersWithTheDefaultEaseAndLandsOnTheTarget) {
  for (CountUp c : {CountUp{0, 25}, CountUp{90, 100}, CountUp{40, 40}}) {
    TweenScene s;
    auto* panel = s.Make("UnlockPanel")->Attach<Percentage>();
    panel->startPercentage = c.from;
    std::vector<int32_t> shown;
    int done = 0;
    s.tweens
        ->IntTo(
            *panel, [panel] { return panel->startPercentage; },
            [panel](int32_t v) { panel->startPercentage = v; }, c.to, 1.f)
        .Delay(0.5f)
        .WhenUpdated([&] { shown.push_back(panel->startPercentage); })
        .WhenDone([&] { ++done; });
    // Four frames of 0.125 s use up the 0.5 s delay exactly, so no update may have been reported
    // yet.
    s.Frames(4);
    EXPECT_TRUE(shown.empty());
    s.Frames(12);
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    ASSERT_EQ(shown.size(), 8u);  // 1 s of 0.125 s frames
    for (size_t i = 0; i < shown.size(); ++i) {
      const float t = float(i + 1) / 8.f;
      // No ease was set, so matching OutQuad pins the default. For 0 to 25 the first frame has t =
      // 1/8, eased to 1 - (7/8)^2 = 0.234, which gives 5.86 and so 6.
      EXPECT_EQ(shown[i], std::lround(c.from + (c.to - c.from) * EaseValue(Ease::OutQuad, t)));
      if (i > 0) {
        // Equal neighbours are allowed because rounding can repeat a number: 90 to 100 shows 99.84
        // as 100, then 100 itself.
        EXPECT_GE(shown[i], shown[i - 1]);
      }
    }
    EXPECT_EQ(panel->startPercentage, c.to);
    EXPECT_EQ(done, 1);
  }
}

TEST(IntTween, RoundsHalvesAwayFromZeroBothWays) {
  TweenScene s;
  SceneObject* o = s.Make("O");
  int32_t up = 0, down = 0;
  s.tweens
      ->IntTo(
          *o, [&] { return up; }, [&](int32_t v) { up = v; }, 5, 1.f)
      .Easing(Ease::Linear);
  s.tweens
      ->IntTo(
          *o, [&] { return down; }, [&](int32_t v) { down = v; }, -5, 1.f)
      .Easing(Ease::Linear);
  s.Frames(4);  // half way: 2.5 and -2.5
  // Rounding to even would give 2 here, and flooring after adding a half would give -2 below.
  EXPECT_EQ(up, 3);
  EXPECT_EQ(down, -3);
}

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// doubling. The absolute value is there because q and -q are the same turn, and the cap at 1 keeps
// rounding from pushing acos out of its domain. Results run from 0 to 180 degrees, so full turns
// are not counted.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
  return glm::degrees(2.f *
                      std::acos(std::min(1.f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

TEST(RotationTween, BeyondFull360FollowsTheAnglesWhileShortestTakesTheShortWay) {
  TweenScene s;
  SceneObject* beyond = s.Make("Beyond");
  SceneObject* shortest = s.Make("Shortest");
  s.tweens->RotateLocalTo(beyond->transform(), {0.f, 720.f, 0.f}, 2.f, RotationMode::BeyondFull360)
      .Easing(Ease::Linear);
  s.tweens->RotateLocalTo(shortest->transform(), {0.f, 720.f, 0.f}, 2.f).Easing(Ease::Linear);
  // Eighths of the way: the beyond-360 one turns 90 degrees per 0.25 s, twice round in all.
  for (int eighth = 1; eighth <= 8; ++eighth) {
    // Checked along the way because 720 degrees ends in the pose it started from, so the last
    // frame alone could not tell the two modes apart.
    s.Frames(2);
    const float y = 90.f * eighth;
    EXPECT_LT(AngleBetween(beyond->transform().localRotation(), EulerToQuat({0.f, y, 0.f})), 0.05f)
        << "y " << y;
    EXPECT_LT(AngleBetween(shortest->transform().localRotation(), glm::quat(1, 0, 0, 0)), 0.05f)
        << "720 is where it started, so the short way stays put";
  }
}

TEST(RotationTween, ShortestGoesTheShortWayRoundAndBeyondTakesTheLongWayAsWritten) {
  TweenScene s;
  SceneObject* shortest = s.Make("Shortest");
  SceneObject* beyond = s.Make("Beyond");
  s.tweens->RotateLocalTo(shortest->transform(), {0.f, 270.f, 0.f}, 1.f).Easing(Ease::Linear);
  s.tweens->RotateLocalTo(beyond->transform(), {0.f, 270.f, 0.f}, 1.f, RotationMode::BeyondFull360)
      .Easing(Ease::Linear);
  s.Frames(4);
  // 270 is the same pose as -90, so half of the short way is -45, which reads back as 315.
  EXPECT_NEAR(shortest->transform().localEulerDegrees().y, 315.f, 0.05f) << "via -45, not +135";
  EXPECT_NEAR(beyond->transform().localEulerDegrees().y, 135.f, 0.05f);
}

TEST(RotationTween, SpinRestartingFromItsStartEachLoopTurnsOnceRoundPerLoop) {
  // The level-end spin: a beyond-360 turn from the current yaw to yaw + 360, restarted without end.
  TweenScene s;
  SceneObject* base = s.Make("MovementBase");
  base->transform().SetLocalEulerDegrees({10.f, 30.f, 0.f});
  s.tweens->RotateLocalTo(base->transform(), {0.f, 390.f, 0.f}, 1.f, RotationMode::BeyondFull360)
      .Easing(Ease::Linear)
      .Loops(kEndless);
  s.Frames(10);  // 1.25 s: a quarter into the second turn
  // A quarter into the second loop the yaw is 30 + 90 = 120. The tilt has also restarted at 10 and
  // lost a quarter, hence 7.5 below.
  EXPECT_NEAR(base->transform().localEulerDegrees().y, 120.f, 0.05f);
  EXPECT_NEAR(base->transform().localEulerDegrees().x, 7.5f, 0.05f) << "the tilt is taken out each turn";
}

TEST(WorldTween, MovesAndTurnsInWorldSpaceUnderATurnedParent) {
  TweenScene s;
  SceneObject* slot = s.Make("Slot");
  slot->transform().SetPosition({10.f, 0.f, 0.f});
  slot->transform().SetEulerDegrees({0.f, 90.f, 0.f});
  SceneObject* gun = s.scene->CreateObject("Gun", slot);
  const glm::vec3 restPosition{0.f, 3.f, 4.f};
  const glm::vec3 restEuler{0.f, 45.f, 0.f};
  int done = 0;
  s.tweens->MoveTo(gun->transform(), restPosition, 1.f).Easing(Ease::Linear);
  s.tweens->RotateTo(gun->transform(), restEuler, 1.f).Easing(Ease::Linear).WhenDone([&] { ++done; });
  s.tweens->ScaleTo(gun->transform(), 2.f, 1.f);
  s.Frames(4);
  const glm::vec3 half = gun->transform().position();
  // The gun starts at its parent's world pose, so half way x is (10 + 0) / 2 = 5 and the yaw is
  // (90 + 45) / 2 = 67.5.
  EXPECT_NEAR(half.x, 5.f, 1e-4f);
  EXPECT_NEAR(half.y, 1.5f, 1e-4f);
  EXPECT_NEAR(gun->transform().eulerDegrees().y, 67.5f, 0.05f);
  s.Frames(4);
  EXPECT_NEAR(glm::length(gun->transform().position() - restPosition), 0.f, 1e-4f);
  EXPECT_LT(AngleBetween(gun->transform().rotation(), EulerToQuat(restEuler)), 0.05f);
  EXPECT_NEAR(gun->transform().localScale().z, 2.f, 1e-6f);
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace gf::engine::testing
