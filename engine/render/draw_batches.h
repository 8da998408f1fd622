#pragma once
// Groups draw items by (mesh, material) so each group is one instanced draw.
#include <cstdint>
#include <vector>

#include "engine/render/frame_description.h"

namespace gf::engine {

struct DrawBatch {
  MeshHandle mesh;
  MaterialHandle material;
  std::uint32_t first = 0;  // into the ordered item list
  std::uint32_t count = 0;
};

struct BatchedItems {
  std::vector<const DrawItem*> ordered;  // items sorted by batch
  std::vector<DrawBatch> batches;
};

// Items with a none mesh or material are skipped. The order inside a batch keeps the frame's order.
void BuildDrawBatches(const std::vector<DrawItem>& items, BatchedItems& out);

// Orders one batch's items by distance along the view direction: nearest first for opaque
// surfaces (hidden pixels then fail the depth test before shading, which software GL needs),
// farthest first for blended ones (so they blend in the right order).
void SortBatchByDepth(BatchedItems& batched, const DrawBatch& batch, glm::vec3 eye, glm::vec3 forward,
                      bool farthestFirst);

}  // namespace gf::engine
