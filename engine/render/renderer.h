#pragma once
// The renderer interface: resources are created once and referred to by handle; each frame the
// caller hands over a FrameDescription. GlRenderer draws it; NullRenderer only counts it.
#include <glm/vec2.hpp>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/frame_description.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/piece_def.h"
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
  int batches = 0;               // groups of items sharing mesh and material, one instanced draw each
  int pieces = 0;                // pieces of piece sets drawn (visible ones)
  int piecesHidden = 0;          // shown pieces in view left out as wholly behind others
  int pieceTrianglesHidden = 0;  // triangles facing the eye of pieces drawn, left out as wholly behind others
  int movingShadowPieces = 0;    // pieces the shadow map holds over its kept layer (moving ones)
  // Opaque items drawn from the kept shadow layer ahead of the rest, as no shadow moving this
  // frame can fall on them.
  int itemsBeforeMovingShadow = 0;
  int drawCalls = 0;
  int outlined = 0;
  int particles = 0;
  int uiTriangles = 0;
  int uiCommands = 0;
  // False when nothing that casts moved and the shadow map was kept. Resting pieces of piece sets
  // are kept in a layer of their own, redrawn only when one of them moves (staticShadowRedrawn);
  // what moves is drawn over a copy of it.
  bool shadowMapRedrawn = false;
  bool staticShadowRedrawn = false;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Invalid meshes (Mesh::Validate) are refused: the handle is none and one line is logged.
  virtual MeshHandle CreateMesh(const Mesh& mesh) = 0;
  virtual TextureHandle CreateTexture(const Bitmap& image, const TextureOptions& options = {}) = 0;
  virtual MaterialHandle CreateMaterial(const Material& material) = 0;
  // Many small meshes drawn as one (a building's pieces): their vertices share one buffer, each
  // frame places every piece by its own matrix (FrameDescription::pieceSets), and the pieces of
  // one material draw in one call. None, with one line logged, when a mesh is invalid or missing
  // or there are no pieces.
  virtual PieceSetHandle CreatePieceSet(const std::vector<PieceDef>& pieces) = 0;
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
