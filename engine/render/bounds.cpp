/*
 * Grows axis-aligned boxes point by point and rebuilds them after a matrix transform.
 */
#include "engine/render/bounds.h"

#include <glm/common.hpp>

namespace gf::engine {

void Bounds::Grow(const glm::vec3& point) {
  min = glm::min(min, point);
  max = glm::max(max, point);
}

Bounds Bounds::Transformed(const glm::mat4& matrix) const {
  Bounds result;
  if (IsEmpty()) return result;
  for (int corner = 0; corner < 8; ++corner) {
    // Each bit of corner picks one axis: 5 (binary 101) gives max.x, min.y, max.z.
    glm::vec3 p((corner & 1) ? max.x : min.x, (corner & 2) ? max.y : min.y, (corner & 4) ? max.z : min.z);
    result.Grow(glm::vec3(matrix * glm::vec4(p, 1.f)));
  }
  return result;
}

}  // namespace gf::engine
