#pragma once
// Frame and fixed-step time. Scaled values follow the time scale; real ones do not.
#include <cstdint>

namespace gf::engine {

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
