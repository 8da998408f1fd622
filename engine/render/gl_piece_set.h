#pragma once
// A piece set on the GPU (the GL renderer's): one vertex and one index buffer for all its pieces,
// the pieces of a material in one run of the index buffer, and a float texture of the pieces'
// world and normal matrices that the piece shaders read by piece number.
#include <epoxy/gl.h>

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace gf::engine {

struct GlPieceSet {
  struct Slot {
    std::uint32_t piece = 0;  // the piece's number, in the order the set was made
    std::uint32_t firstIndex = 0, indexCount = 0;
  };
  struct Group {
    MaterialHandle material;
    std::uint32_t firstSlot = 0, slotCount = 0;
    bool castAtStaticBuild = false;  // whether it cast when the kept shadow layer was drawn
  };

  GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0, transforms = 0;
  std::uint32_t pieceCount = 0;
  std::vector<Slot> slots;  // in index-buffer order: by material
  std::vector<Group> groups;

  // What the last frame showed, to find what changed.
  bool hasFrame = false;
  bool drawnThisFrame = false;
  bool inStaticLayer = false;  // some of its pieces are in the kept shadow layer
  bool warnedMismatch = false;
  std::vector<glm::mat4> lastWorlds;
  std::vector<std::uint8_t> lastVisible;
  std::vector<std::int64_t> changedAt;       // frame number of the piece's last move, show or hide
  std::vector<std::uint8_t> inStaticShadow;  // drawn into the kept shadow layer
  std::vector<float> texels;                 // CPU copy of the transform texture
};

// Builds the buffers; on failure (an invalid or missing mesh, no pieces) `error` says why.
bool BuildGlPieceSet(const std::vector<PieceDef>& pieces, GlPieceSet& out, std::string& error);
void DestroyGlPieceSet(GlPieceSet& set);
// Writes piece `piece`'s matrices into the CPU copy; UploadPieceRows sends rows to the texture.
void WritePieceTransform(GlPieceSet& set, std::uint32_t piece, const glm::mat4& world);
void UploadPieceRows(const GlPieceSet& set, std::uint32_t firstPiece, std::uint32_t lastPiece);

// Index runs to draw in one call; kept between calls for their capacity.
struct PieceRuns {
  std::vector<GLsizei> counts;
  std::vector<const void*> offsets;
};

// Draws the pieces of `group` that `keep(piece)` admits, neighbours in the buffer merged into one
// run, all runs in one call (the piece VAO and a program must be bound). Returns pieces drawn.
//
// glMultiDrawElements is desktop GL only: a GLES port draws the runs one glDrawElements each,
// here, the one place that draws a piece set.
template <class Keep>
int DrawPieceGroup(const GlPieceSet& set, const GlPieceSet::Group& group, Keep keep, PieceRuns& runs,
                   int& drawCalls) {
  runs.counts.clear();
  runs.offsets.clear();
  int drawn = 0;
  std::uint32_t runStart = 0, runEnd = 0;  // index range of the open run
  bool open = false;
  for (std::uint32_t s = group.firstSlot; s < group.firstSlot + group.slotCount; ++s) {
    const GlPieceSet::Slot& slot = set.slots[s];
    if (!keep(slot.piece)) continue;
    ++drawn;
    if (open && slot.firstIndex == runEnd) {
      runEnd += slot.indexCount;
      continue;
    }
    if (open) {
      runs.counts.push_back(static_cast<GLsizei>(runEnd - runStart));
      runs.offsets.push_back(reinterpret_cast<const void*>(std::uintptr_t(runStart) * sizeof(std::uint32_t)));
    }
    runStart = slot.firstIndex;
    runEnd = slot.firstIndex + slot.indexCount;
    open = true;
  }
  if (open) {
    runs.counts.push_back(static_cast<GLsizei>(runEnd - runStart));
    runs.offsets.push_back(reinterpret_cast<const void*>(std::uintptr_t(runStart) * sizeof(std::uint32_t)));
  }
  if (runs.counts.empty()) return 0;
  glMultiDrawElements(GL_TRIANGLES, runs.counts.data(), GL_UNSIGNED_INT, runs.offsets.data(),
                      static_cast<GLsizei>(runs.counts.size()));
  ++drawCalls;
  return drawn;
}

}  // namespace gf::engine
