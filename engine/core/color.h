/*
 * A plain colour value, opaque white by default; channels are stored without clamping, and
 * equality compares the floats exactly.
 */
#pragma once
#include <glm/vec4.hpp>

namespace gf::engine {

// RGBA, each channel 0..1.
struct Color {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}
  glm::vec4 ToVec4() const { return {r, g, b, a}; }
  friend constexpr bool operator==(const Color&, const Color&) = default;
};

}  // namespace gf::engine
