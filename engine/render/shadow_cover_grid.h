#pragma once
// Where in the shadow map this frame's moving casters may have been drawn, and how near the sun,
// kept in coarse cells. A lit receiver whose filter taps all fall where no moving caster lies
// nearer the sun than its own farthest point reads the same from the kept layer, which nothing
// this frame writes: so it can be drawn before the moving casters are rasterised.
#include <glm/vec2.hpp>
#include <vector>

namespace gf::engine {

class ShadowCoverGrid {
 public:
  static constexpr int kCellTexels = 16;

  // Every cell clear, for a map of `mapTexels` a side.
  void Reset(int mapTexels);
  // A caster over the square round `centre` (in texels) reaching `reach` texels each way, no
  // nearer the sun than map depth `nearest`; what lies off the map marks nothing.
  void Mark(glm::vec2 centre, float reach, float nearest);
  // Whether some caster over that square lies nearer the sun than map depth `farthest`. A square
  // wholly off the map is reached by none.
  bool Reaches(glm::vec2 centre, float reach, float farthest) const;
  bool Empty() const { return !anyMarked_; }

 private:
  struct CellSpan {
    int x0, y0, x1, y1;  // inclusive; empty when x1 < x0 or y1 < y0
  };
  CellSpan Span(glm::vec2 centre, float reach) const;

  int cells_ = 0;  // a side
  bool anyMarked_ = false;
  std::vector<float> nearest_;  // per cell, the nearest caster's depth; above 1 where none lies
};

}  // namespace gf::engine
