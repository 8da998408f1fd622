#pragma once
// Where a tween stands after some seconds of play (the delay already spent): which loop, how far
// along the value it is, and whether the last loop is over. Pure arithmetic, no objects.
#include <cstdint>

#include "engine/core/enum_range.h"

namespace gf::engine {

enum class LoopMode : int32_t {
  Restart,  // each loop runs from the start value to the end value again
  YoYo,     // odd loops run back: 2 loops go out and back to the start
};
GF_ENUM_RANGE(LoopMode, Restart, YoYo)

inline constexpr int kEndless = -1;

struct TweenPoint {
  int loop = 0;          // 0-based loop being played (the last one once finished)
  float fraction = 0.f;  // 0 = start value, 1 = end value, before easing; mirrored on yo-yo returns
  bool finished = false;
};

// loops: 1 or more, or kEndless. A duration of 0 finishes at once (an endless one never plays).
TweenPoint TweenPointAt(double playedSeconds, float duration, int loops, LoopMode mode);

}  // namespace gf::engine
