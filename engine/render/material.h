#pragma once
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/render_handles.h"

namespace gf::engine {

// How a mesh surface looks. Colours are in display (sRGB-like) space, 0..1.
struct Material {
  glm::vec4 color{1.f};     // multiplied with the texture and vertex colours; alpha < 1 blends
  glm::vec3 emissive{0.f};  // added after lighting
  TextureHandle texture{};  // none: plain colour
  bool unlit = false;       // ignores light and shadow: colour * texture + emissive, still fogged
  bool castsShadow = true;
};

}  // namespace gf::engine
