#pragma once
// One seeded generator for the whole game, so a seed makes a run repeatable.
#include <cstdint>
#include <random>

namespace gf::engine {

class Random {
 public:
  explicit Random(uint32_t seed = 1) : gen_(seed) {}
  void Seed(uint32_t seed) { gen_.seed(seed); }

  // An integer in [lo, hi): the upper bound is excluded. Returns lo when hi <= lo.
  int Range(int lo, int hi);
  // A float in [lo, hi]: both bounds included. Returns lo when hi <= lo.
  float Range(float lo, float hi);
  // A float in [0, 1].
  float Value() { return Range(0.f, 1.f); }

 private:
  std::mt19937 gen_;
};

}  // namespace gf::engine
