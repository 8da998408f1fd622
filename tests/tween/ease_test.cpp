// Easing curves against the usual closed formulas, and the loop timeline.
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/tween/tween_timeline.h"

namespace gf::engine {
namespace {

// One sample: the curve, the time put in, and the value that must come out.
struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

// These reference formulas work in double and are narrowed to float only in the table, which keeps
// their rounding well below the test's tolerance. Here t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
double Quad(double t) {
  return 1 - (1 - t) * (1 - t);
}
double Quart(double t) {
  return 1 - std::pow(1 - t, 4);
}
// Two parabolas that meet at 0.5. For example, 0.25 gives 2 * 0.0625 = 0.125, and 0.75 gives 1 -
// 0.25 / 2 = 0.875, its mirror image.
double InOutQuad(double t) {
  return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}
double InOutSine(double t) {
  return -(std::cos(std::numbers::pi * t) - 1) / 2;
}

const EaseCase kEaseCases[] = {
    {Ease::Linear, 0.f, 0.f},
    {Ease::Linear, 0.3f, 0.3f},
    {Ease::Linear, 1.f, 1.f},
    {Ease::OutQuad, 0.25f, float(Quad(0.25))},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::OutQuad, 0.9f, float(Quad(0.9))},
    {Ease::OutQuart, 0.25f, float(Quart(0.25))},
    {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::OutQuart, 0.8f, float(Quart(0.8))},
    // The bounce's four arcs: rising to 1 at t = 1/2.75, then tops of 0.75, 0.9375, 0.984375.
    {Ease::OutBounce, 0.25f, 0.47265625f},
    {Ease::OutBounce, 1.f / 2.75f, 1.f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::OutBounce, 1.5f / 2.75f, 0.75f},
    {Ease::OutBounce, 0.75f, 0.97265625f},
    {Ease::OutBounce, 2.25f / 2.75f, 0.9375f},
    {Ease::OutBounce, 2.625f / 2.75f, 0.984375f},
    {Ease::OutBounce, 1.f, 1.f},
    {Ease::InOutQuad, 0.25f, float(InOutQuad(0.25))},
    {Ease::InOutQuad, 0.5f, 0.5f},
    {Ease::InOutQuad, 0.75f, float(InOutQuad(0.75))},
    {Ease::InOutSine, 0.25f, float(InOutSine(0.25))},
    {Ease::InOutSine, 0.5f, 0.5f},
    {Ease::InOutSine, 0.9f, float(InOutSine(0.9))},
};

TEST(Ease, CurvesMatchTheirFormulasAtSamplePoints) {
  for (const EaseCase& c : kEaseCases)
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at t=" << c.t;
}

// Times before 0 and after 1 must hold the end values, so a frame that overshoots the duration
// cannot push a curve past its target.
TEST(Ease, EveryCurveStartsAtZeroEndsAtOneAndClampsOutsideTheRange) {
  for (Ease e :
       {Ease::Linear, Ease::OutQuad, Ease::OutQuart, Ease::OutBounce, Ease::InOutQuad, Ease::InOutSine}) {
    EXPECT_NEAR(EaseValue(e, 0.f), 0.f, 1e-6f) << EaseName(e);
    EXPECT_NEAR(EaseValue(e, 1.f), 1.f, 1e-6f) << EaseName(e);
    EXPECT_NEAR(EaseValue(e, -0.5f), 0.f, 1e-6f) << EaseName(e);
    EXPECT_NEAR(EaseValue(e, 1.5f), 1.f, 1e-6f) << EaseName(e);
  }
  EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

// The first four fields go into TweenPointAt and the last three are what it must return. The loop
// index counts from 0, and fraction is the position between start and target, already mirrored on
// the way back of a yo-yo.
struct PointCase {
  double played;
  float duration;
  int loops;
  LoopMode mode;
  int loop;
  float fraction;
  bool finished;
};

// Time divided by duration gives the loop and the remainder. For 0.625 s at 0.5 s a loop the
// result is 1.25: loop 1 with 0.25 done, which a yo-yo mirrors to 0.75. Time past the end stays on
// the last loop, so 5 s of three 1 s loops reports loop 2 at fraction 1. Endless tweens keep
// counting, as in 100.5 / 2 = 50.25, and do not finish.
TEST(TweenTimeline, LoopsRestartOrMirrorAndFinishAfterTheLast) {
  const PointCase cases[] = {
      {0.5, 1.f, 1, LoopMode::Restart, 0, 0.5f, false},
      {1.0, 1.f, 1, LoopMode::Restart, 0, 1.f, true},
      {1.25, 1.f, 3, LoopMode::Restart, 1, 0.25f, false},  // restart jumps back to the start
      {5.0, 1.f, 3, LoopMode::Restart, 2, 1.f, true},
      {0.25, 0.5f, 2, LoopMode::YoYo, 0, 0.5f, false},
      {0.5, 0.5f, 2, LoopMode::YoYo, 1, 1.f, false},      // the turn: at the far end
      {0.625, 0.5f, 2, LoopMode::YoYo, 1, 0.75f, false},  // on the way back
      {1.0, 0.5f, 2, LoopMode::YoYo, 1, 0.f, true},       // out and back ends at the start
      {1.5, 0.5f, 3, LoopMode::YoYo, 2, 1.f, true},       // an odd yo-yo ends at the far end
      {7.25, 1.f, kEndless, LoopMode::YoYo, 7, 0.75f, false},
      {100.5, 2.f, kEndless, LoopMode::Restart, 50, 0.25f, false},
      {0.0, 0.f, 2, LoopMode::YoYo, 1, 0.f, true},  // no duration: done at once
  };
  for (const PointCase& c : cases) {
    const TweenPoint p = TweenPointAt(c.played, c.duration, c.loops, c.mode);
    // Adds the inputs to any failure inside the loop, which would otherwise not say which row it
    // came from.
    SCOPED_TRACE(::testing::Message() << "played " << c.played << " of " << c.loops << " x " << c.duration);
    EXPECT_EQ(p.loop, c.loop);
    EXPECT_NEAR(p.fraction, c.fraction, 1e-6f);
    EXPECT_EQ(p.finished, c.finished);
  }
}

}  // namespace
}  // namespace gf::engine
