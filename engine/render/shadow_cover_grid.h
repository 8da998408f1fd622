#pragma once
// Where in the shadow map this frame's moving casters may have been drawn, kept in coarse cells.
// A lit receiver whose filter taps all fall outside it reads the same depths from the kept layer,
// which nothing this frame writes: so it can be drawn before the moving casters are rasterised.
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

namespace gf::engine {

class ShadowCoverGrid {
 public:
  static constexpr int kCellTexels = 16;

  // Every cell clear, for a map of `mapTexels` a side.
  void Reset(int mapTexels);
  // Marks the cells of the square round `centre` (in texels) reaching `reach` texels each way;
  // what lies off the map marks nothing.
  void Mark(glm::vec2 centre, float reach);
  // Whether any cell of that square is marked. A square wholly off the map touches nothing.
  bool Touches(glm::vec2 centre, float reach) const;
  bool Empty() const { return !anyMarked_; }

 private:
  struct CellSpan {
    int x0, y0, x1, y1;  // inclusive; empty when x1 < x0 or y1 < y0
  };
  CellSpan Span(glm::vec2 centre, float reach) const;

  int cells_ = 0;  // a side
  bool anyMarked_ = false;
  std::vector<std::uint8_t> marked_;
};

}  // namespace gf::engine
