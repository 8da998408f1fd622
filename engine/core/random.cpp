#include "engine/core/random.h"

namespace gf::engine {

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  return std::uniform_int_distribution<int>(lo, hi - 1)(gen_);
}

float Random::Range(float lo, float hi) {
  if (!(hi > lo)) return lo;
  // Drawn on a closed grid of 2^24 steps so that both ends can come out.
  constexpr uint32_t kSteps = 1u << 24;
  const uint32_t k = std::uniform_int_distribution<uint32_t>(0, kSteps)(gen_);
  const float t = static_cast<float>(k) / static_cast<float>(kSteps);
  return k == kSteps ? hi : lo + (hi - lo) * t;
}

}  // namespace gf::engine
