#pragma once
// A rectangle on the logical screen, in pixels with y up (min is the bottom-left corner).
#include <glm/vec2.hpp>

namespace gf::engine {

struct ScreenRect {
  glm::vec2 min{0.f};
  glm::vec2 max{0.f};

  static ScreenRect FromCenter(glm::vec2 center, glm::vec2 size) {
    return {center - size * 0.5f, center + size * 0.5f};
  }
  static ScreenRect FromCorner(glm::vec2 bottomLeft, glm::vec2 size) {
    return {bottomLeft, bottomLeft + size};
  }
  glm::vec2 Size() const { return max - min; }
  glm::vec2 Center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
};

}  // namespace gf::engine
