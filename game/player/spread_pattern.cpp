/*
 * Works out at which bullets of a volley the spread widens, and by how much each time, without
 * keeping state.
 */
#include "game/player/spread_pattern.h"

#include <cassert>
#include <cmath>

namespace gf::game {

std::vector<int32_t> SpreadStateIndices(int32_t bulletCount, int32_t spreadStateCount) {
  std::vector<int32_t> indices;
  FillSpreadStateIndices(bulletCount, spreadStateCount, indices);
  return indices;
}

void FillSpreadStateIndices(int32_t bulletCount, int32_t spreadStateCount, std::vector<int32_t>& indices) {
  assert(spreadStateCount >= 1 && "spreadStateCount must be at least 1: check the gun's settings file");
  // With asserts compiled out, this still keeps the division below off zero.
  if (spreadStateCount < 1) spreadStateCount = 1;
  // For 10 bullets and 4 states, 2.5 rounds up to 3, giving 0, 3, 6, 9.
  int32_t step =
      static_cast<int32_t>(std::ceil(static_cast<float>(bulletCount) / static_cast<float>(spreadStateCount)));
  if (step < 2) step = 1;
  indices.clear();
  for (int32_t i = 0; i < bulletCount; ++i)
    if (i % step == 0) indices.push_back(i);
}

float SpreadStep(float spread, int32_t spreadStateCount) {
  return spread / static_cast<float>(spreadStateCount);
}

}  // namespace gf::game
