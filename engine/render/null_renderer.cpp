/*
 * Stores a little of what each create call was given and turns each frame into counts. Handle ids
 * are one-based positions in per-kind vectors that only grow, so an id keeps its meaning for the
 * renderer's life. RenderFrame groups the items, replaces the stats and counts the draw calls,
 * while the two image calls end in failure.
 */
#include "engine/render/null_renderer.h"

#include <algorithm>
#include <cassert>

namespace gf::engine {

MeshHandle NullRenderer::CreateMesh(const Mesh& mesh) {
  // A refused mesh stores no bounds, so it uses up no id.
  if (std::string problem = mesh.Validate(); !problem.empty()) {
    log_("render: mesh \"" + mesh.name + "\" refused: it " + problem);
    return {};
  }
  meshBounds_.push_back(mesh.bounds);
  // The size after the push is the id: the first mesh gets 1 and its bounds lie at index 0.
  return MeshHandle{static_cast<std::uint32_t>(meshBounds_.size())};
}

TextureHandle NullRenderer::CreateTexture(const Bitmap& image, const TextureOptions&) {
  textureSizes_.emplace_back(image.width, image.height);
  return TextureHandle{static_cast<std::uint32_t>(textureSizes_.size())};
}

MaterialHandle NullRenderer::CreateMaterial(const Material& material) {
  materials_.push_back(material);
  return MaterialHandle{static_cast<std::uint32_t>(materials_.size())};
}

PieceSetHandle NullRenderer::CreatePieceSet(const std::vector<PieceDef>& pieces) {
  if (std::string problem = PieceSetProblem(pieces); !problem.empty()) {
    log_("render: piece set refused: " + problem);
    return {};
  }
  std::vector<MaterialHandle>& materials = pieceMaterials_.emplace_back();
  // Materials keep the piece order, because RenderFrame pairs them by index with the visible
  // flags.
  for (const PieceDef& piece : pieces) materials.push_back(piece.material);
  return PieceSetHandle{static_cast<std::uint32_t>(pieceMaterials_.size())};
}

void NullRenderer::UpdateMaterial(MaterialHandle handle, const Material& material) {
  // Id 0 must be caught as well: subtracting 1 from it would wrap round to a huge index.
  assert(handle.id >= 1 && handle.id <= materials_.size() &&
         "UpdateMaterial: handle was not made by this renderer");
  materials_[handle.id - 1] = material;
}

const Material& NullRenderer::MaterialOf(MaterialHandle handle) const {
  assert(handle.id >= 1 && handle.id <= materials_.size() &&
         "MaterialOf: handle was not made by this renderer");
  return materials_[handle.id - 1];
}

const Bounds& NullRenderer::MeshBounds(MeshHandle handle) const {
  assert(handle.id >= 1 && handle.id <= meshBounds_.size() &&
         "MeshBounds: handle was not made by this renderer");
  return meshBounds_[handle.id - 1];
}

void NullRenderer::RenderFrame(const FrameDescription& frame) {
  BuildDrawBatches(frame.items, batched_);
  // Cleared first, since several counts below are built up with additions.
  stats_ = RenderStats{};
  stats_.drawItems = static_cast<int>(batched_.ordered.size());
  stats_.batches = static_cast<int>(batched_.batches.size());
  for (const DrawItem* item : batched_.ordered) {
    assert(item->mesh.id <= meshBounds_.size() && item->material.id <= materials_.size() &&
           "draw item refers to a mesh or material this renderer did not make");
    stats_.outlined += item->outlined ? 1 : 0;
  }
  for (const ParticleBatch& batch : frame.particles)
    stats_.particles += static_cast<int>(batch.particles.size());
  // As the GL renderer draws: a call per batch, and per material of a piece set that shows.
  stats_.drawCalls = stats_.batches;
  for (const PieceSetDraw& draw : frame.pieceSets) {
    assert(draw.set.id >= 1 && draw.set.id <= pieceMaterials_.size() &&
           "piece set draw refers to a set this renderer did not make");
    const std::vector<MaterialHandle>& materials = pieceMaterials_[draw.set.id - 1];
    // A draw needs one flag and one placement per piece; otherwise it adds neither pieces nor draw
    // calls.
    if (draw.visible.size() != materials.size() || draw.worlds.size() != materials.size()) continue;
    std::vector<MaterialHandle> shown;
    for (std::size_t i = 0; i < materials.size(); ++i) {
      if (!draw.visible[i]) continue;
      ++stats_.pieces;
      // Visible pieces with materials A, B, A count as three pieces but two draw calls. The list
      // starts anew for each draw, so two draws of one set count their materials separately.
      if (std::find(shown.begin(), shown.end(), materials[i]) == shown.end()) shown.push_back(materials[i]);
    }
    stats_.drawCalls += static_cast<int>(shown.size());
  }
  stats_.uiTriangles = static_cast<int>(frame.ui.TriangleCount());
  stats_.uiCommands = static_cast<int>(frame.ui.Commands().size());
  ++framesDone_;
}

RenderResult<Bitmap> NullRenderer::RenderToImage(const FrameDescription& frame, glm::ivec2 size) {
  // The frame still counts: the stats and FrameCount change even though the result is a failure.
  // The size plays no part.
  RenderFrame(frame);
  return RenderResult<Bitmap>::Fail("render: the headless renderer draws no pixels");
}

RenderResult<Bitmap> NullRenderer::ReadOutput() {
  return RenderResult<Bitmap>::Fail("render: the headless renderer draws no pixels");
}

}  // namespace gf::engine
