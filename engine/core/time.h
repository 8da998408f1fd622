#pragma once
// Frame and fixed-step time. Scaled values follow the time scale; real ones do not.
#include <cstdint>

namespace gf::engine {

// The most frames one run may be asked for (--frames, --at, script frames): 2^31 - 1, over a year at
// 60 frames a second, far inside what the frame counter and the clocks hold exactly.
inline constexpr int64_t kMaxRunFrames = 2'147'483'647;

struct Time {
  static constexpr float kFixedStep = 0.02f;  // seconds of scaled time per physics step

  float timeScale = 1.f;
  // Scaled seconds of the current frame; inside a fixed step it is the fixed step.
  float frameSeconds = 0.f;
  double elapsed = 0.0;      // scaled seconds since the engine started
  double realElapsed = 0.0;  // real seconds since the engine started (the sound device keeps to it)
  int64_t framesDone = 0;    // frames completed
};

}  // namespace gf::engine
