#pragma once
// A piece set on the GPU (the GL renderer's): one vertex buffer for all its pieces, the indices of
// the pieces each pass draws packed a material at a time (PieceList), and a float texture of the
// pieces' world and normal matrices that the piece shaders read by piece number.
#include <epoxy/gl.h>

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace gf::engine {

// The pieces of a set that one pass draws (those in view, those in the kept shadow layer, those
// drawn over it), their indices packed into a buffer of its own so that each material's pieces
// draw in one call however they lie scattered through the set. Software GL pays for every
// separate range of a draw as for a draw, and a broken-open building scatters its pieces among
// the parts still whole. Repacked only when the pieces it holds change, not when they move.
struct PieceList {
  GLuint indexBuffer = 0;
  bool built = false;
  bool castsShadow = false;         // packs from the shadow geometry (each corner once) instead
  bool seenOnly = false;            // leaves out the triangles GlPieceSet::unseenTriangles marks
  std::vector<std::uint8_t> holds;  // per slot
  std::vector<std::uint32_t> groupFirst, groupCount, groupPieces;  // per group, in the packed buffer
  std::vector<std::uint32_t> packed;                               // the last packing, kept for its capacity
};

struct GlPieceSet {
  struct Slot {
    std::uint32_t piece = 0;  // the piece's number, in the order the set was made
    std::uint32_t firstIndex = 0, indexCount = 0;
    std::uint32_t firstShadowIndex = 0;  // the same triangles in shadowIndices (indexCount of them)
  };
  struct Group {
    MaterialHandle material;
    std::uint32_t firstSlot = 0, slotCount = 0;
    bool castAtStaticBuild = false;  // whether it cast when the kept shadow layer was drawn
  };

  GLuint vao = 0, vertexBuffer = 0, transforms = 0;  // the VAO takes a list's indices to draw
  // The shadow passes read positions only, so there each corner of a piece is one vertex shared by
  // its faces (about a third of the lit vertices, each shaded once): the same triangles, the same
  // depths.
  GLuint shadowVao = 0, shadowVertexBuffer = 0;
  std::uint32_t pieceCount = 0;
  std::vector<Slot> slots;  // in index-buffer order: by material
  std::vector<Group> groups;
  std::vector<std::uint32_t> indices;        // CPU copy of the index buffer, packed from into the lists
  std::vector<std::uint32_t> shadowIndices;  // the same into the shadow geometry
  PieceList inView, inKeptShadow, overKeptShadow;

  // What the last frame showed, to find what changed.
  bool hasFrame = false;
  bool drawnThisFrame = false;
  bool changedThisFrame = false;  // a piece moved, showed or hid (or the set is new)
  bool inOcclusion = false;       // drawn when the hidden pieces were last found
  bool inStaticLayer = false;     // some of its pieces are in the kept shadow layer
  bool warnedMismatch = false;
  std::uint32_t castingOverKept = 0;  // shadow-casting pieces the map over the kept layer was drawn with
  std::vector<glm::mat4> lastWorlds;
  std::vector<std::uint8_t> lastVisible;
  std::vector<std::int64_t> changedAt;       // frame number of the piece's last move, show or hide
  std::vector<std::uint8_t> inStaticShadow;  // drawn into the kept shadow layer
  std::vector<float> texels;                 // CPU copy of the transform texture
  // Each piece's corners, each once, in its own space (cornerFirst: where each piece's begin, and
  // one past the last), and whether it is a closed convex solid: only such a piece may hide
  // others, as its faces cover the outline of its corners from any side. A solid's faces' planes,
  // each given by three of its corners (numbers within the piece's own; planeFirst: where each
  // piece's begin, in threes), tell how far its surface is across its outline. hidden: left out
  // of this frame's lit pass as wholly behind others.
  std::vector<glm::vec3> corners;
  std::vector<std::uint32_t> cornerFirst;
  std::vector<std::uint32_t> planeCorners, planeFirst;
  std::vector<std::uint8_t> solid, hidden;
  // Per index of `indices`, the piece's own corner it stands at (as the corners above), and per
  // triangle whether the lit pass leaves it out this frame: it surely faces away from the camera
  // (GL would cull it, but only once its corners are shaded), or it lies wholly behind others.
  // unseenChanged: the marks changed since the lit list was last packed.
  std::vector<std::uint32_t> triangleCorners;
  std::vector<std::uint8_t> unseenTriangles;
  bool unseenChanged = false;
  // Round each piece (centre xyz, radius w): its mesh's own, and where the last frame put it,
  // to leave out the pieces wholly outside the camera's view or the sun's.
  std::vector<glm::vec4> localSpheres, worldSpheres;
};

// Builds the buffers; on failure (an invalid or missing mesh, no pieces) `error` says why.
bool BuildGlPieceSet(const std::vector<PieceDef>& pieces, GlPieceSet& out, std::string& error);
void DestroyGlPieceSet(GlPieceSet& set);
// Writes piece `piece`'s matrices into the CPU copy and its world sphere; UploadPieceRows sends
// rows to the texture.
void WritePieceTransform(GlPieceSet& set, std::uint32_t piece, const glm::mat4& world);
void UploadPieceRows(const GlPieceSet& set, std::uint32_t firstPiece, std::uint32_t lastPiece);

// Packs the indices of the pieces `list` holds (UpdatePieceList calls it when they change).
void PackPieceList(GlPieceSet& set, PieceList& list);

// Brings `list` to the pieces that `keep(piece)` admits: when they differ from what it holds, their
// indices are packed anew into its buffer, a material's pieces side by side. Returns whether they
// differed.
template <class Keep>
bool UpdatePieceList(GlPieceSet& set, PieceList& list, Keep keep) {
  bool changed = !list.built || (list.seenOnly && set.unseenChanged);
  if (list.seenOnly) set.unseenChanged = false;
  for (std::uint32_t s = 0; s < set.slots.size(); ++s) {
    const std::uint8_t holds = keep(set.slots[s].piece) ? 1 : 0;
    if (list.holds[s] != holds) {
      list.holds[s] = holds;
      changed = true;
    }
  }
  if (changed) PackPieceList(set, list);
  return changed;
}
// Draws the pieces of group `group` that `list` holds in one call (the piece VAO and a program
// must be bound). Returns pieces drawn.
int DrawPieceList(const PieceList& list, std::size_t group, int& drawCalls);

}  // namespace gf::engine
