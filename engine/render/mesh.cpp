/*
 * Rebuilds a mesh's bounds from its positions and checks that its arrays fit together.
 */
#include "engine/render/mesh.h"

namespace gf::engine {

void Mesh::RecomputeBounds() {
  // Starts from a fresh box, or points that have since moved or gone would still count.
  bounds = Bounds{};
  for (const glm::vec3& p : positions) bounds.Grow(p);
}

std::string Mesh::Validate() const {
  const std::size_t n = positions.size();
  if (normals.size() != n)
    return "has " + std::to_string(normals.size()) + " normals for " + std::to_string(n) + " positions";
  if (!uvs.empty() && uvs.size() != n)
    return "has " + std::to_string(uvs.size()) + " uvs for " + std::to_string(n) + " positions";
  if (!colors.empty() && colors.size() != n)
    return "has " + std::to_string(colors.size()) + " colours for " + std::to_string(n) + " positions";
  if (indices.size() % 3 != 0)
    return "has " + std::to_string(indices.size()) + " indices, not a multiple of 3";
  // With no vertices every index fails, and the n == 0 case in the message keeps n - 1 from
  // wrapping.
  for (std::size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= n)
      return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + ", past the last vertex " +
             std::to_string(n == 0 ? 0 : n - 1);
  }
  return {};
}

}  // namespace gf::engine
