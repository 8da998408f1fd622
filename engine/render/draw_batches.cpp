#include "engine/render/draw_batches.h"

#include <algorithm>

namespace gf::engine {

void BuildDrawBatches(const std::vector<DrawItem>& items, BatchedItems& out) {
  out.ordered.clear();
  out.batches.clear();
  for (const DrawItem& item : items)
    if (item.mesh && item.material) out.ordered.push_back(&item);
  std::stable_sort(out.ordered.begin(), out.ordered.end(), [](const DrawItem* a, const DrawItem* b) {
    if (a->material != b->material) return a->material < b->material;
    return a->mesh < b->mesh;
  });
  for (std::uint32_t i = 0; i < out.ordered.size(); ++i) {
    const DrawItem* item = out.ordered[i];
    if (out.batches.empty() || out.batches.back().mesh != item->mesh || out.batches.back().material != item->material)
      out.batches.push_back({item->mesh, item->material, i, 0});
    ++out.batches.back().count;
  }
}

}  // namespace gf::engine
