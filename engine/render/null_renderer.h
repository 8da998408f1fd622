#pragma once
// The headless renderer: keeps what it was given and counts each frame, so tests can check the
// draw list without a GPU.
#include <utility>
#include <vector>

#include "engine/core/log_sink.h"
#include "engine/render/draw_batches.h"
#include "engine/render/renderer.h"

namespace gf::engine {

struct NullRendererDef {
  LogSink log;  // refused meshes are reported here, one line each
};

class NullRenderer final : public Renderer {
 public:
  explicit NullRenderer(NullRendererDef def = {}) : log_(std::move(def.log)) {}
  MeshHandle CreateMesh(const Mesh& mesh) override;
  TextureHandle CreateTexture(const Bitmap& image, const TextureOptions& options = {}) override;
  MaterialHandle CreateMaterial(const Material& material) override;
  PieceSetHandle CreatePieceSet(const std::vector<PieceDef>& pieces) override;
  void UpdateMaterial(MaterialHandle handle, const Material& material) override;
  void SetOutputSize(glm::ivec2 pixels) override { outputSize_ = pixels; }
  void RenderFrame(const FrameDescription& frame) override;
  RenderResult<Bitmap> RenderToImage(const FrameDescription& frame, glm::ivec2 size) override;
  RenderResult<Bitmap> ReadOutput() override;
  const RenderStats& LastFrameStats() const override { return stats_; }

  int FrameCount() const { return framesDone_; }
  std::size_t MeshCount() const { return meshBounds_.size(); }
  std::size_t TextureCount() const { return textureSizes_.size(); }
  std::size_t PieceSetCount() const { return pieceMaterials_.size(); }
  const Material& MaterialOf(MaterialHandle handle) const;
  const Bounds& MeshBounds(MeshHandle handle) const;

 private:
  std::vector<Bounds> meshBounds_;
  std::vector<glm::ivec2> textureSizes_;
  std::vector<Material> materials_;
  std::vector<std::vector<MaterialHandle>> pieceMaterials_;  // per set, per piece
  glm::ivec2 outputSize_{0};
  RenderStats stats_;
  BatchedItems batched_;
  int framesDone_ = 0;
  LogSink log_;
};

}  // namespace gf::engine
