#pragma once
// Where a part's pieces are seeded: the Voronoi sites that CutRegion grows the pieces from.
#include <cstdint>
#include <glm/vec3.hpp>
#include <random>
#include <vector>

#include "tools/building_generator/building_plan.h"

namespace gf::tools {

class PieceSeeds {
 public:
  explicit PieceSeeds(uint32_t seed) : rng_(seed) {}

  // `count` sites inside the region (one, at its centre, for a single piece):
  // - Chunks: half spread evenly, half gathered round the middle, so the middle breaks finer;
  // - Shards: the same across a thin part's face, all on its mid-plane, so each cell runs through
  //   the whole thickness;
  // - Members: evenly along the longest axis with a little scatter, cutting bars at odd angles.
  std::vector<glm::vec3> Make(const Region& r, int count, CutStyle style);

 private:
  // Our own mappings of the raw generator output: the standard distributions differ between
  // libraries, and the same seed must give the same building everywhere.
  float Uniform(float lo, float hi);
  float Normal();  // Box-Muller

  std::mt19937 rng_;
};

}  // namespace gf::tools
