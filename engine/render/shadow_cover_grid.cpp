#include "engine/render/shadow_cover_grid.h"

#include <algorithm>
#include <cmath>

namespace gf::engine {

namespace {
constexpr float kNone = 2.f;  // beyond the map's farthest depth, 1
}  // namespace

void ShadowCoverGrid::Reset(int mapTexels) {
  cells_ = std::max(1, (mapTexels + kCellTexels - 1) / kCellTexels);
  nearest_.assign(static_cast<std::size_t>(cells_) * cells_, kNone);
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

void ShadowCoverGrid::Mark(glm::vec2 centre, float reach, float nearest) {
  if (!(nearest < kNone)) nearest = -kNone;  // a bad depth may be anywhere: nearest of all
  const CellSpan s = Span(centre, reach);
  for (int y = s.y0; y <= s.y1; ++y)
    for (int x = s.x0; x <= s.x1; ++x) {
      float& cell = nearest_[static_cast<std::size_t>(y) * cells_ + x];
      cell = std::min(cell, nearest);
      anyMarked_ = true;
    }
}

bool ShadowCoverGrid::Reaches(glm::vec2 centre, float reach, float farthest) const {
  if (!anyMarked_) return false;
  if (!(farthest > -kNone)) return true;  // a bad depth may be anywhere
  const CellSpan s = Span(centre, reach);
  for (int y = s.y0; y <= s.y1; ++y)
    for (int x = s.x0; x <= s.x1; ++x)
      if (nearest_[static_cast<std::size_t>(y) * cells_ + x] < farthest) return true;
  return false;
}

}  // namespace gf::engine
