#pragma once
// The stepped spread of a shotgun volley, as pure functions so the tables can be checked alone.
#include <cstdint>
#include <vector>

namespace gf::game {

// The bullet numbers of a volley at which the deviation bound rises: 0, step, 2*step, ... below
// bulletCount, where step = ceil(bulletCount / spreadStateCount), and 1 when that is below 2.
// spreadStateCount must be at least 1 (a designer value; asserted).
std::vector<int32_t> SpreadStateIndices(int32_t bulletCount, int32_t spreadStateCount);
// The same into `indices` (cleared first), keeping its storage: the gun refills it every volley.
void FillSpreadStateIndices(int32_t bulletCount, int32_t spreadStateCount, std::vector<int32_t>& indices);

// The amount the bound rises by at each of those bullets, in degrees.
float SpreadStep(float spread, int32_t spreadStateCount);

}  // namespace gf::game
