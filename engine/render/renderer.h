#pragma once
// The renderer interface: resources are created once and referred to by handle; each frame the
// caller hands over a FrameDescription. GlRenderer draws it; NullRenderer only counts it.
#include <glm/vec2.hpp>

#include "engine/render/bitmap.h"
#include "engine/render/frame_description.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_handles.h"
#include "engine/render/render_result.h"

namespace gf::engine {

struct TextureOptions {
  bool smooth = true;   // linear filtering (false: pixel art / exact pixels)
  bool mipmaps = true;  // for textures drawn smaller than their size (font atlases, sprites)
  bool repeat = false;  // wrap instead of clamping at the edges
};

// What the last RenderFrame drew.
struct RenderStats {
  int drawItems = 0;
  int batches = 0;  // groups of items sharing mesh and material, one instanced draw each
  int outlined = 0;
  int particles = 0;
  int uiTriangles = 0;
  int uiCommands = 0;
  bool shadowMapRedrawn = false;  // false when the sun's view was unchanged and the map was kept
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Invalid meshes (Mesh::Validate) are refused: the handle is none and one line is logged.
  virtual MeshHandle CreateMesh(const Mesh& mesh) = 0;
  virtual TextureHandle CreateTexture(const Bitmap& image, const TextureOptions& options = {}) = 0;
  virtual MaterialHandle CreateMaterial(const Material& material) = 0;
  virtual void UpdateMaterial(MaterialHandle handle, const Material& material) = 0;

  // The size of what the renderer draws into (the window's drawable, in pixels).
  virtual void SetOutputSize(glm::ivec2 pixels) = 0;
  virtual void RenderFrame(const FrameDescription& frame) = 0;
  // Draws `frame` off screen at `size` (e.g. the logical 1080x1920) and reads it back.
  virtual RenderResult<Bitmap> RenderToImage(const FrameDescription& frame, glm::ivec2 size) = 0;
  // Reads back what the last RenderFrame drew to the output, before it is presented.
  virtual RenderResult<Bitmap> ReadOutput() = 0;
  virtual const RenderStats& LastFrameStats() const = 0;
};

}  // namespace gf::engine
