#pragma once
// CPU-side triangle mesh. Flat-shaded meshes repeat a vertex per face so each face has its own normal.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/bounds.h"

namespace gf::engine {

struct Mesh {
  std::string name;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;      // one per position
  std::vector<glm::vec2> uvs;          // empty, or one per position
  std::vector<glm::vec4> colors;       // empty, or one per position; multiplies the material colour
  std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from the front
  Bounds bounds;                       // local bounds; kept current by RecomputeBounds
  // A coarser mesh of the same shape that casts this one's shadow (none: the mesh casts its own).
  // Its vertices lie on the fine surface and its faces just inside it, so the fine surface never
  // shadows itself where it faces the sun.
  std::shared_ptr<const Mesh> shadowStandIn;

  std::size_t VertexCount() const { return positions.size(); }
  std::size_t TriangleCount() const { return indices.size() / 3; }
  void RecomputeBounds();
  // Empty string when the mesh is consistent, else what is wrong (array sizes, index out of range).
  std::string Validate() const;
};

}  // namespace gf::engine
