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

}  // namespace gf::engine
