#pragma once
// Easing curves: map a tween's progress t in [0, 1] to the fraction of the way covered.
// Every curve gives 0 at t = 0 and 1 at t = 1.
#include <cstdint>

#include "engine/core/enum_range.h"

namespace gf::engine {

enum class Ease : int32_t {
  Linear,
  OutQuad,    // 1 - (1 - t)^2; the default
  OutQuart,   // 1 - (1 - t)^4
  OutBounce,  // the four-segment bounce settling on 1
  InOutQuad,  // for camera blends
  InOutSine,  // for camera blends
};
GF_ENUM_RANGE(Ease, Linear, InOutSine)

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// t outside [0, 1] is clamped.
float EaseValue(Ease ease, float t);
const char* EaseName(Ease ease);

}  // namespace gf::engine
