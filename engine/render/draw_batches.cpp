/*
 * Sorts pointers to the drawable items so equal mesh and material pairs lie together, then records
 * each run as a batch; one batch can afterwards be reordered by depth. The pointers refer to the
 * caller's items, which must outlive the result and not be reallocated.
 */
#include "engine/render/draw_batches.h"

#include <algorithm>
#include <glm/geometric.hpp>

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
  // Items with pairs A, A, B give batches {first 0, count 2} and {first 2, count 1}.
  for (std::uint32_t i = 0; i < out.ordered.size(); ++i) {
    const DrawItem* item = out.ordered[i];
    if (out.batches.empty() || out.batches.back().mesh != item->mesh ||
        out.batches.back().material != item->material)
      out.batches.push_back({item->mesh, item->material, i, 0});
    ++out.batches.back().count;
  }
}

void SortBatchByDepth(BatchedItems& batched, const DrawBatch& batch, glm::vec3 eye, glm::vec3 forward,
                      bool farthestFirst) {
  // Column 3 of the world matrix is the item's origin, so depth ignores the mesh's extent.
  auto depth = [&](const DrawItem* item) { return glm::dot(glm::vec3(item->world[3]) - eye, forward); };
  auto begin = batched.ordered.begin() + batch.first, end = begin + batch.count;
  if (farthestFirst)
    std::sort(begin, end, [&](const DrawItem* a, const DrawItem* b) { return depth(a) > depth(b); });
  else
    std::sort(begin, end, [&](const DrawItem* a, const DrawItem* b) { return depth(a) < depth(b); });
}

}  // namespace gf::engine
