/*
 * Turns a tween's linear progress into the eased fraction that its setter receives. The functions
 * are pure and hold no state, so a yo-yo loop runs a curve backwards simply by passing a falling
 * t.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace gf::engine {
namespace {

float OutBounce(float t) {
  // Four parabolas, each bounce lower than the last: 1, then 0.75, 0.9375, 0.984375 at its top.
  constexpr float kScale = 7.5625f;
  // kScale is kSpan squared, so the first parabola reaches exactly 1 at t = 1 / 2.75, where the
  // next one takes over.
  constexpr float kSpan = 2.75f;
  if (t < 1.f / kSpan) return kScale * t * t;
  if (t < 2.f / kSpan) {
    // Measures t from the middle of the segment: there the value is 0.75, and at either end, 0.5 /
    // 2.75 away, it is 0.25 + 0.75 = 1.
    t -= 1.5f / kSpan;
    return kScale * t * t + 0.75f;
  }
  if (t < 2.5f / kSpan) {
    t -= 2.25f / kSpan;
    return kScale * t * t + 0.9375f;
  }
  t -= 2.625f / kSpan;
  return kScale * t * t + 0.984375f;
}

}  // namespace

float EaseValue(Ease ease, float t) {
  t = std::clamp(t, 0.f, 1.f);
  const float rest = 1.f - t;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1.f - rest * rest;
    case Ease::OutQuart:
      return 1.f - rest * rest * rest * rest;
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.f * t * t : 1.f - 2.f * rest * rest;
    case Ease::InOutSine:
      return 0.5f * (1.f - std::cos(std::numbers::pi_v<float> * t));
  }
  assert(false && "unknown Ease value: was an integer from data cast without a range check?");
  return t;
}

const char* EaseName(Ease ease) {
  switch (ease) {
    case Ease::Linear:
      return "linear";
    case Ease::OutQuad:
      return "out-quad";
    case Ease::OutQuart:
      return "out-quart";
    case Ease::OutBounce:
      return "out-bounce";
    case Ease::InOutQuad:
      return "in-out-quad";
    case Ease::InOutSine:
      return "in-out-sine";
  }
  return "unknown";
}

}  // namespace gf::engine
