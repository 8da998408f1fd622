#include "engine/render/shadow_cover_grid.h"

#include <algorithm>
#include <cmath>

namespace gf::engine {

void ShadowCoverGrid::Reset(int mapTexels) {
  cells_ = std::max(1, (mapTexels + kCellTexels - 1) / kCellTexels);
  marked_.assign(static_cast<std::size_t>(cells_) * cells_, 0);
  anyMarked_ = false;
}

ShadowCoverGrid::CellSpan ShadowCoverGrid::Span(glm::vec2 centre, float reach) const {
  if (!(reach >= 0.f) || !std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(reach))
    return {0, 0, cells_ - 1, cells_ - 1};  // a bad sphere may lie anywhere: count it as the whole map
  const auto cell = [&](float texel) {
    // Off-map values clamp to one past either edge, so a square wholly off the map spans nothing.
    const float c = std::floor(texel / static_cast<float>(kCellTexels));
    return static_cast<int>(std::clamp(c, -1.f, static_cast<float>(cells_)));
  };
  CellSpan span{cell(centre.x - reach), cell(centre.y - reach), cell(centre.x + reach),
                cell(centre.y + reach)};
  span.x0 = std::max(span.x0, 0);
  span.y0 = std::max(span.y0, 0);
  span.x1 = std::min(span.x1, cells_ - 1);
  span.y1 = std::min(span.y1, cells_ - 1);
  return span;
}

void ShadowCoverGrid::Mark(glm::vec2 centre, float reach) {
  const CellSpan s = Span(centre, reach);
  for (int y = s.y0; y <= s.y1; ++y)
    for (int x = s.x0; x <= s.x1; ++x) {
      marked_[static_cast<std::size_t>(y) * cells_ + x] = 1;
      anyMarked_ = true;
    }
}

bool ShadowCoverGrid::Touches(glm::vec2 centre, float reach) const {
  if (!anyMarked_) return false;
  const CellSpan s = Span(centre, reach);
  for (int y = s.y0; y <= s.y1; ++y)
    for (int x = s.x0; x <= s.x1; ++x)
      if (marked_[static_cast<std::size_t>(y) * cells_ + x]) return true;
  return false;
}

}  // namespace gf::engine
