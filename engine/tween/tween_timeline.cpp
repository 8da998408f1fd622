/*
 * Derives loop and fraction afresh from the total time played, so nothing has to be remembered
 * between frames.
 */
#include "engine/tween/tween_timeline.h"

#include <cmath>

namespace gf::engine {
namespace {

float FractionInLoop(int loop, double u, LoopMode mode) {
  const bool goingBack = mode == LoopMode::YoYo && loop % 2 == 1;
  return static_cast<float>(goingBack ? 1.0 - u : u);
}

}  // namespace

TweenPoint TweenPointAt(double played, float duration, int loops, LoopMode mode) {
  TweenPoint p;
  const bool endless = loops == kEndless;
  if (duration <= 0.f) {
    if (endless) return p;  // refused when made; kept harmless here
    p.loop = loops - 1;
    p.fraction = FractionInLoop(p.loop, 1.0, mode);
    p.finished = true;
    return p;
  }
  // Tested before the division: 2 s into two loops of 1 s would otherwise give loop 2 at fraction
  // 0, not the end of loop 1.
  if (!endless && played >= static_cast<double>(duration) * loops) {
    p.loop = loops - 1;
    p.fraction = FractionInLoop(p.loop, 1.0, mode);
    p.finished = true;
    return p;
  }
  const double loopsPlayed = played / duration;
  const double whole = std::floor(loopsPlayed);
  p.loop = static_cast<int>(whole);
  p.fraction = FractionInLoop(p.loop, loopsPlayed - whole, mode);
  return p;
}

}  // namespace gf::engine
