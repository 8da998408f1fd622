/*
 * Picks the Voronoi sites for cutting a region. Make draws candidates through Uniform and Normal
 * and keeps those inside the region; both draw from one generator, so a call's result depends on
 * the calls before it.
 */
#include "tools/building_generator/piece_seeds.h"

#include <algorithm>
#include <cmath>

namespace gf::tools {

std::vector<glm::vec3> PieceSeeds::Make(const Region& r, int count, CutStyle style) {
  if (count <= 1) return {r.Center()};
  std::vector<glm::vec3> seeds;
  const glm::vec3 size = r.Size(), centre = r.Center();
  const int thin = static_cast<int>(std::min_element(&size[0], &size[0] + 3) - &size[0]);
  const int longest = static_cast<int>(std::max_element(&size[0], &size[0] + 3) - &size[0]);
  // Rejected candidates use up tries too, so an awkward region ends the loop with fewer than
  // `count` seeds instead of hanging.
  for (int tries = 0; static_cast<int>(seeds.size()) < count && tries < count * 200; ++tries) {
    glm::vec3 p;
    if (style == CutStyle::Members) {
      const float step = size[longest] / static_cast<float>(count);
      for (int a = 0; a < 3; ++a) p[a] = centre[a] + Uniform(-0.15f, 0.15f) * size[a];
      // A bar of length 4 in 4 pieces gets sites near 0.5, 1.5, 2.5 and 3.5, each shifted by at
      // most 0.3, so they stay in order.
      p[longest] = r.min[longest] + step * (static_cast<float>(seeds.size()) + 0.5f + Uniform(-0.3f, 0.3f));
    } else {
      const bool gather = (seeds.size() % 2) == 1;
      for (int a = 0; a < 3; ++a)
        p[a] = gather ? centre[a] + Normal() * 0.2f * size[a] : Uniform(r.min[a], r.max[a]);
      if (style == CutStyle::Shards) p[thin] = centre[thin] + Uniform(-0.05f, 0.05f) * size[thin];
    }
    if (r.Contains(p)) seeds.push_back(p);
  }
  return seeds;
}

float PieceSeeds::Uniform(float lo, float hi) {
  const double t = static_cast<double>(rng_()) / static_cast<double>(std::mt19937::max());
  return static_cast<float>(lo + (hi - lo) * t);
}

float PieceSeeds::Normal() {
  // The floor on u keeps log away from zero.
  const float u = std::max(Uniform(0.f, 1.f), 1e-7f), v = Uniform(0.f, 1.f);
  return std::sqrt(-2.f * std::log(u)) * std::cos(6.2831853f * v);
}

}  // namespace gf::tools
