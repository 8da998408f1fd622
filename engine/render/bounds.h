#pragma once
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace gf::engine {

// Axis-aligned box. An empty box has min > max, so growing it by the first point gives that point.
struct Bounds {
  glm::vec3 min{1e30f};
  glm::vec3 max{-1e30f};

  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  glm::vec3 Center() const { return (min + max) * 0.5f; }
  glm::vec3 Size() const { return IsEmpty() ? glm::vec3(0.f) : max - min; }
  void Grow(const glm::vec3& point);
  // The box round the eight transformed corners (a world box from a local one).
  Bounds Transformed(const glm::mat4& matrix) const;
};

}  // namespace gf::engine
