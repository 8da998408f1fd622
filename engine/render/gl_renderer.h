#pragma once
// The OpenGL 3.3 core / GLES 3.0 renderer. Needs a current GL context (SdlWindow makes one).
// Items are drawn instanced, one draw per (mesh, material); piece sets one draw per material; the
// sun casts soft shadows (a shadow map read with four filtered taps: resting pieces in a kept
// layer, what moves drawn over a copy of it only when it moves); the background is a sky gradient
// and distant surfaces fog into it.
#include <memory>

#include "engine/core/log_sink.h"
#include "engine/render/renderer.h"

namespace gf::engine {

struct GlRendererDef {
  int shadowMapSize = 1024;  // texels per side; the sun covers DirectionalLight::shadowRadius
  LogSink log;               // refused meshes are reported here, one line each
};

class GlRenderer final : public Renderer {
 public:
  // Fails (with the shader log or what is missing) when the context cannot run our shaders.
  static RenderResult<std::unique_ptr<GlRenderer>> Create(const GlRendererDef& def = {});
  ~GlRenderer() override;
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  MeshHandle CreateMesh(const Mesh& mesh) override;
  TextureHandle CreateTexture(const Bitmap& image, const TextureOptions& options = {}) override;
  MaterialHandle CreateMaterial(const Material& material) override;
  PieceSetHandle CreatePieceSet(const std::vector<PieceDef>& pieces) override;
  void UpdateMaterial(MaterialHandle handle, const Material& material) override;
  void SetOutputSize(glm::ivec2 pixels) override;
  void RenderFrame(const FrameDescription& frame) override;
  RenderResult<Bitmap> RenderToImage(const FrameDescription& frame, glm::ivec2 size) override;
  RenderResult<Bitmap> ReadOutput() override;
  const RenderStats& LastFrameStats() const override;

 private:
  struct State;
  explicit GlRenderer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace gf::engine
