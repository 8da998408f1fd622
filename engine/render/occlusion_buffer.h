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

class OcclusionBuffer {
 public:
  // All pixels far (uncovered). Pixel (i, j) has its centre at (i + 0.5, j + 0.5).
  void Reset(glm::ivec2 size);
  glm::ivec2 Size() const { return size_; }

  // A convex outline in pixels, either winding, whose every inside point is covered by a surface
  // no farther than `farthest`. Degenerate outlines cover nothing.
  void AddOccluder(std::span<const glm::vec2> outline, float farthest);
  // Whether everything inside the convex outline is behind what covers it: every pixel centre it
  // reaches is covered nearer than `nearest`. An outline that reaches no pixel centre of the
  // buffer (wholly off it, or thinner than a pixel between centres) counts as not hidden.
  bool Hides(std::span<const glm::vec2> outline, float nearest) const;

  // The convex hull of `points` (counter-clockwise, y up) into `out`, for the two calls above;
  // empty when they span no area. `out` keeps its room from call to call.
  static void Outline(std::span<const glm::vec2> points, std::vector<glm::vec2>& out);

 private:
  // The buffer is kept in cells of two by two pixel centres, a quarter of the memory to walk: a
  // cell knows which of its four centres are covered and, once all are, how far at most.
  // Centres covered by different occluders count at the farther one's depth.
  std::uint8_t OutsideBits(int cellColumn, int cellRow) const;

  glm::ivec2 size_{0}, cells_{0};
  std::vector<float> farthest_;        // per cell, row by row from the bottom
  std::vector<std::uint8_t> covered_;  // per cell: bit (row % 2) * 2 + column % 2 of each centre
};

}  // namespace gf::engine
