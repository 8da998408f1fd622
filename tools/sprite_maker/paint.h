#pragma once
// A tiny painter for the interface's sprites: shapes given as signed distances (pixels, negative
// inside), filled with anti-aliased edges and laid over one another. y grows downwards, as in
// the PNG.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace gf::tools {

using Sdf = std::function<float(glm::vec2)>;
using Paint = std::function<glm::vec4(glm::vec2)>;  // straight RGBA, 0..1

class Picture {
 public:
  Picture(int width, int height) : w_(width), h_(height), px_(size_t(width) * height, glm::vec4(0.f)) {}
  int width() const { return w_; }
  int height() const { return h_; }

  // Lays `paint` over the picture wherever `shape` is inside, with a one-pixel soft edge.
  void Fill(const Sdf& shape, const Paint& paint) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const glm::vec2 p(x + 0.5f, y + 0.5f);
        const float cover = std::clamp(0.5f - shape(p), 0.f, 1.f);
        if (cover <= 0.f) continue;
        glm::vec4 c = paint(p);
        c.a *= cover;
        glm::vec4& d = px_[size_t(y) * w_ + x];
        // Straight-alpha "over".
        const float a = c.a + d.a * (1.f - c.a);
        if (a <= 0.f) continue;
        const glm::vec3 rgb = (glm::vec3(c) * c.a + glm::vec3(d) * d.a * (1.f - c.a)) / a;
        d = glm::vec4(rgb, a);
      }
  }
  void Fill(const Sdf& shape, glm::vec4 color) {
    Fill(shape, [color](glm::vec2) { return color; });
  }
  // The shape with a rim of `width` pixels in `rim` round it.
  void FillOutlined(const Sdf& shape, const Paint& paint, glm::vec4 rim, float width) {
    Fill([&](glm::vec2 p) { return shape(p) - width; }, rim);
    Fill(shape, paint);
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i)
      for (int k = 0; k < 4; ++k)
        out[i * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(px_[i][k], 0.f, 1.f) * 255.f));
    return out;
  }

 private:
  int w_, h_;
  std::vector<glm::vec4> px_;
};

// Colours from "#rrggbb" with an alpha.
inline glm::vec4 Hex(const char* hex, float alpha = 1.f) {
  unsigned v = std::stoul(std::string(hex + 1), nullptr, 16);
  return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f, alpha};
}

// Top-to-bottom blend between two colours over [y0, y1].
inline Paint Vertical(glm::vec4 top, glm::vec4 bottom, float y0, float y1) {
  return [=](glm::vec2 p) { return glm::mix(top, bottom, std::clamp((p.y - y0) / (y1 - y0), 0.f, 1.f)); };
}

// Shapes.
inline Sdf RoundBox(glm::vec2 center, glm::vec2 half, float radius, float angleDeg = 0.f) {
  const float a = glm::radians(angleDeg);
  const float c = std::cos(a), s = std::sin(a);
  return [=](glm::vec2 p) {
    glm::vec2 q = p - center;
    q = glm::vec2(c * q.x + s * q.y, -s * q.x + c * q.y);
    const glm::vec2 d = glm::abs(q) - half + glm::vec2(radius);
    return glm::length(glm::max(d, glm::vec2(0.f))) + std::min(std::max(d.x, d.y), 0.f) - radius;
  };
}
inline Sdf Circle(glm::vec2 center, float radius) {
  return [=](glm::vec2 p) { return glm::length(p - center) - radius; };
}
inline Sdf Segment(glm::vec2 a, glm::vec2 b, float radius) {
  return [=](glm::vec2 p) {
    const glm::vec2 pa = p - a, ba = b - a;
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h) - radius;
  };
}
// A ring of `thickness` round `center`, from angle `fromDeg` to `toDeg` (degrees, clockwise on
// screen, 0 pointing right), with round ends.
inline Sdf Arc(glm::vec2 center, float radius, float thickness, float fromDeg, float toDeg) {
  const float a0 = glm::radians(fromDeg), a1 = glm::radians(toDeg);
  const glm::vec2 e0 = center + radius * glm::vec2(std::cos(a0), std::sin(a0));
  const glm::vec2 e1 = center + radius * glm::vec2(std::cos(a1), std::sin(a1));
  return [=](glm::vec2 p) {
    const glm::vec2 q = p - center;
    float ang = std::atan2(q.y, q.x);
    while (ang < a0) ang += 2.f * float(M_PI);
    if (ang <= a1) return std::abs(glm::length(q) - radius) - thickness * 0.5f;
    return std::min(glm::length(p - e0), glm::length(p - e1)) - thickness * 0.5f;
  };
}
// Any simple polygon (points in order).
inline Sdf Polygon(std::vector<glm::vec2> v) {
  return [v](glm::vec2 p) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
      const glm::vec2 e = v[j] - v[i], w = p - v[i];
      const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.f, 1.f);
      d = std::min(d, glm::dot(b, b));
      const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
  };
}
inline Sdf Union(std::vector<Sdf> parts) {
  return [parts](glm::vec2 p) {
    float d = 1e9f;
    for (const Sdf& s : parts) d = std::min(d, s(p));
    return d;
  };
}
inline Sdf Minus(Sdf a, Sdf b) {
  return [a, b](glm::vec2 p) { return std::max(a(p), -b(p)); };
}

}  // namespace gf::tools
