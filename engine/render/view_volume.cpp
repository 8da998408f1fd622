#include "engine/render/view_volume.h"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace gf::engine {

ViewVolume ViewVolume::Of(const glm::mat4& viewProjection) {
  // A point is seen when -w <= x, y, z <= w in clip space: each bound is a plane of the rows.
  const glm::mat4 rows = glm::transpose(viewProjection);
  ViewVolume volume;
  for (int axis = 0; axis < 3; ++axis) {
    volume.planes[axis * 2] = rows[3] + rows[axis];
    volume.planes[axis * 2 + 1] = rows[3] - rows[axis];
  }
  // Unit normals, so that a sphere's test is one dot product a plane (it runs for every piece).
  for (glm::vec4& plane : volume.planes)
    if (const float length = glm::length(glm::vec3(plane)); length > 0.f) plane /= length;
  return volume;
}

bool ViewVolume::MaySee(const glm::vec4& sphere) const {
  const glm::vec3 centre(sphere);
  for (const glm::vec4& plane : planes)
    if (glm::dot(glm::vec3(plane), centre) + plane.w < -sphere.w) return false;
  return true;
}

bool ViewVolume::MaySeeSweep(const glm::vec4& sphere, const glm::vec3& travel, float length) const {
  // The swept sphere is the hull of its two ends: wholly outside a plane when both ends are.
  const glm::vec3 start(sphere), end = start + travel * length;
  for (const glm::vec4& plane : planes) {
    const glm::vec3 normal(plane);
    const float reach = -sphere.w;
    if (glm::dot(normal, start) + plane.w < reach && glm::dot(normal, end) + plane.w < reach) return false;
  }
  return true;
}

}  // namespace gf::engine
