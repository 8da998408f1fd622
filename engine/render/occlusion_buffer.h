#pragma once
// A depth picture of what is known to hide what, drawn on the CPU before the GPU is handed the
// pieces, so that a piece wholly behind others is left out of the draw. It samples the very points
// GL shades (the output's pixel centres) so that pieces side by side leave no cracks between them,
// and it only ever errs towards drawing: an occluder covers only the pixel centres safely inside
// its outline, no nearer than its farthest point, and a piece is hidden only when every pixel
// centre its outline can reach is covered nearer than its nearest point. Nothing is carried from
// one frame to the next, so a piece that comes into sight is drawn the same frame.
#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <vector>

namespace gf::engine {

// How near a flat face is across the screen: 1/w = u0 + a (x - x0) + b (y - y0) at pixel (x, y),
// w being the distance along the view. It is exactly affine on screen for any plane.
struct DepthPlane {
  float a = 0.f, b = 0.f, x0 = 0.f, y0 = 0.f, u0 = 0.f;
};

class OcclusionBuffer {
 public:
  // All pixels far (uncovered). Pixel (i, j) has its centre at (i + 0.5, j + 0.5).
  void Reset(glm::ivec2 size);
  glm::ivec2 Size() const { return size_; }

  // A convex outline in pixels, either winding, whose every inside point is covered by a surface
  // no farther than `farthest`. Degenerate outlines cover nothing. When `entering` is given, the
  // surface is a convex solid's and these are the planes of its faces that face the eye (every
  // one of them, wherever it may show): the surface is then where the last of them is crossed,
  // no farther than the farthest of the planes at each point.
  void AddOccluder(std::span<const glm::vec2> outline, float farthest,
                   std::span<const DepthPlane> entering = {});
  // Whether everything inside the convex outline is behind what covers it: every pixel centre it
  // reaches is covered nearer than `closer` times its depth there, which is no nearer than
  // `nearest` and, where `facing` gives planes of a convex solid's faces that face the eye (any
  // of them), no nearer than the nearest of them. An outline that reaches no pixel centre of the
  // buffer (wholly off it, or thinner than a pixel between centres) counts as not hidden.
  bool Hides(std::span<const glm::vec2> outline, float nearest, std::span<const DepthPlane> facing = {},
             float closer = 1.f) const;
  // Whether the convex outline (grown as Hides grows it) reaches no pixel centre of the buffer at
  // all: GL would shade nothing of it.
  bool ReachesNothing(std::span<const glm::vec2> outline) const;

  // The convex hull of `points` (counter-clockwise, y up) into `out`, for the two calls above;
  // empty when they span no area. `out` keeps its room from call to call.
  static void Outline(std::span<const glm::vec2> points, std::vector<glm::vec2>& out);

  // At most this many planes are read; an occluder given more covers at `farthest` alone.
  static constexpr std::size_t kMostPlanes = 16;

 private:
  // The buffer is kept in cells of two by two pixel centres, a quarter of the memory to walk: a
  // cell knows which of its four centres are covered and, once all are, how near at least
  // (as 1/w, so that planes need no division). Centres covered by different occluders count at the
  // farther one's depth.
  std::uint8_t OutsideBits(int cellColumn, int cellRow) const;

  glm::ivec2 size_{0}, cells_{0};
  std::vector<float> nearness_;        // per cell, row by row from the bottom: 1/w at most this far
  std::vector<std::uint8_t> covered_;  // per cell: bit (row % 2) * 2 + column % 2 of each centre
};

}  // namespace gf::engine
