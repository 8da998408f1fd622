#include "engine/render/occlusion_buffer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <limits>

namespace gf::engine {
namespace {

// How far inside an occluder's outline a pixel centre must lie to count as covered, and how far
// outside a piece's outline one still counts as reached, in pixels: more than GL's rasteriser
// moves a vertex when it snaps it to its sub-pixel grid, and than our float projection differs
// from its own.
constexpr float kEdgeMargin = 0.05f;

// The most corners an outline may have; one with more covers nothing and hides nothing.
constexpr std::size_t kMostCorners = 64;

constexpr std::uint8_t kAllFour = 0xF;

// The pixel centres of a convex, counter-clockwise outline row by row: those at least `margin`
// inside it (a negative margin reaches outside it), clipped to the buffer's width.
class Spans {
 public:
  Spans(std::span<const glm::vec2> outline, float margin, int width) : width_(width) {
    if (outline.size() < 3 || outline.size() > kMostCorners) return;
    usable_ = true;
    // Inside is to the left of each edge, at least `margin` from it:
    //   edge.x * (y - p.y) - edge.y * (x - p.x) >= margin * |edge|,
    // a bound on x that is linear in the row's y: x >= or <= at + slope * y. Edges along a row
    // bound the rows instead.
    float top = outline[0].y, bottom = outline[0].y;
    for (std::size_t i = 0; i < outline.size(); ++i) {
      const glm::vec2 p = outline[i], edge = outline[(i + 1) % outline.size()] - p;
      top = std::max(top, p.y);
      bottom = std::min(bottom, p.y);
      const float shift = margin * std::sqrt(edge.x * edge.x + edge.y * edge.y);
      if (edge.y != 0.f) {
        const Bound bound{p.x - (shift + edge.x * p.y) / edge.y, edge.x / edge.y};
        if (edge.y < 0.f)
          lefts_[leftCount_++] = bound;
        else
          rights_[rightCount_++] = bound;
      } else if (edge.x > 0.f) {  // running right: inside is above it
        low_ = std::max(low_, p.y + shift / edge.x);
      } else if (edge.x < 0.f) {  // running left: inside is below it
        high_ = std::min(high_, p.y + shift / edge.x);
      }
    }
    const float reach = std::max(0.f, -margin);
    low_ = std::max(low_, bottom - reach);
    high_ = std::min(high_, top + reach);
  }

  // False when the outline has too many corners to be walked.
  bool usable() const { return usable_; }
  // The rows with centres between the lowest and highest reach (not clipped).
  int FirstRow() const { return static_cast<int>(std::ceil(std::max(low_ - 0.5f, -1.f))); }
  int LastRow() const { return static_cast<int>(std::floor(std::min(high_ - 0.5f, 1e8f))); }

  // The centres of `row` inside, as columns first..last; false when there are none.
  bool Row(int row, int& first, int& last) const {
    const float y = static_cast<float>(row) + 0.5f;
    if (y < low_ || y > high_) return false;
    float left = -std::numeric_limits<float>::infinity(), right = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < leftCount_; ++i) left = std::max(left, lefts_[i].at + lefts_[i].slope * y);
    for (std::size_t i = 0; i < rightCount_; ++i)
      right = std::min(right, rights_[i].at + rights_[i].slope * y);
    // Centre i + 0.5 within [left, right]. Clamped to the buffer before the casts, which then
    // round down as floor would (by hand: this runs for every row of every piece).
    const float from = std::max(left - 0.5f, 0.f),
                to = std::min(right - 0.5f, static_cast<float>(width_ - 1));
    if (!(from <= to)) return false;
    first = static_cast<int>(from);
    first += static_cast<float>(first) < from ? 1 : 0;
    last = static_cast<int>(to);
    return first <= last;
  }

 private:
  struct Bound {
    float at, slope;
  };
  int width_;
  bool usable_ = false;
  std::array<Bound, kMostCorners> lefts_, rights_;
  std::size_t leftCount_ = 0, rightCount_ = 0;
  float low_ = -std::numeric_limits<float>::infinity(), high_ = std::numeric_limits<float>::infinity();
};

// Which of a cell's two columns of centres lie in first..last of their row (bit 0: the left).
std::uint8_t ColumnsIn(int cellColumn, int first, int last) {
  const int left = 2 * cellColumn;
  return static_cast<std::uint8_t>((left >= first && left <= last ? 1 : 0) |
                                   (left + 1 >= first && left + 1 <= last ? 2 : 0));
}

float Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The pixel runs an outline covers in the two pixel rows of cell row `cy`, and the cell columns
// they reach between them. False when it reaches neither row.
struct CellRowReach {
  int first[2], last[2];
  bool any[2];
  int from, to;
};

bool ReachCellRow(const Spans& spans, int cy, int pixelRows, CellRowReach& r) {
  for (int i = 0; i < 2; ++i)
    r.any[i] = 2 * cy + i < pixelRows && spans.Row(2 * cy + i, r.first[i], r.last[i]);
  if (!r.any[0] && !r.any[1]) return false;
  r.from = (r.any[0] ? (r.any[1] ? std::min(r.first[0], r.first[1]) : r.first[0]) : r.first[1]) / 2;
  r.to = (r.any[0] ? (r.any[1] ? std::max(r.last[0], r.last[1]) : r.last[0]) : r.last[1]) / 2;
  return true;
}

// The planes along cell row `cy`: 1/w at cell column cx is base + step * cx, taken at the one of
// the cell's four centres where each plane is farthest (or nearest). An affine function is least
// over the four at one corner centre and most at the opposite one.
struct PlaneRow {
  std::array<float, OcclusionBuffer::kMostPlanes> base, step;
  std::size_t count = 0;

  PlaneRow(std::span<const DepthPlane> planes, int cy, bool atFarthest) : count(planes.size()) {
    for (std::size_t i = 0; i < count; ++i) {
      const DepthPlane& p = planes[i];
      const float x = (p.a >= 0.f) == atFarthest ? 0.5f : 1.5f;
      const float y = static_cast<float>(2 * cy) + ((p.b >= 0.f) == atFarthest ? 0.5f : 1.5f);
      base[i] = p.u0 + p.a * (x - p.x0) + p.b * (y - p.y0);
      step[i] = 2.f * p.a;
    }
  }
  // The least of the planes at cell column cx: where a convex solid's surface is, when they are
  // the planes of its faces that face the eye.
  float Least(int cx, float bound) const {
    const float x = static_cast<float>(cx);
    for (std::size_t i = 0; i < count; ++i) bound = std::min(bound, base[i] + step[i] * x);
    return bound;
  }
};

}  // namespace

std::uint8_t OcclusionBuffer::OutsideBits(int cellColumn, int cellRow) const {
  return static_cast<std::uint8_t>((size_.x % 2 && cellColumn == cells_.x - 1 ? 0xA : 0) |
                                   (size_.y % 2 && cellRow == cells_.y - 1 ? 0xC : 0));
}

void OcclusionBuffer::Reset(glm::ivec2 size) {
  size_ = glm::ivec2(std::max(size.x, 0), std::max(size.y, 0));
  cells_ = glm::ivec2((size_.x + 1) / 2, (size_.y + 1) / 2);
  const std::size_t count = static_cast<std::size_t>(cells_.x) * cells_.y;
  nearness_.assign(count, std::numeric_limits<float>::infinity());
  covered_.assign(count, 0);
  // Centres past an odd edge are not the output's: nothing there can be seen, so they count as
  // covered (at no depth at all).
  for (int y = 0; y < cells_.y; ++y)
    covered_[static_cast<std::size_t>(y) * cells_.x + cells_.x - 1] |= OutsideBits(cells_.x - 1, y);
  for (int x = 0; x < cells_.x; ++x)
    covered_[static_cast<std::size_t>(cells_.y - 1) * cells_.x + x] |= OutsideBits(x, cells_.y - 1);
}

void OcclusionBuffer::AddOccluder(std::span<const glm::vec2> outline, float farthest,
                                  std::span<const DepthPlane> entering) {
  if (!(farthest > 0.f)) return;
  const Spans spans(outline, kEdgeMargin, size_.x);
  if (!spans.usable()) return;
  if (entering.size() > kMostPlanes) entering = {};
  const float farthestNearness = 1.f / farthest;
  const int firstCellRow = std::max(0, spans.FirstRow() / 2);
  const int lastCellRow = std::min(cells_.y - 1, spans.LastRow() / 2);
  for (int cy = firstCellRow; cy <= lastCellRow; ++cy) {
    CellRowReach reach;
    if (!ReachCellRow(spans, cy, size_.y, reach)) continue;
    const auto& [first, last, any, from, to] = reach;
    const std::size_t row = static_cast<std::size_t>(cy) * cells_.x;
    std::uint8_t* covered = covered_.data() + row;
    float* nearness = nearness_.data() + row;
    // How near the surface is at least over a cell's centres: the farther of the planes' least and
    // the farthest corner (both hold; a plane steep on screen says little where it does not show).
    const PlaneRow planes(entering, cy, true);
    const auto coverAt = [&](int cx) {
      return planes.count
                 ? std::max(farthestNearness, planes.Least(cx, std::numeric_limits<float>::infinity()))
                 : farthestNearness;
    };
    // The cells whose four centres both rows cover, then the ragged ends one by one.
    int wholeFrom = to + 1, wholeTo = to;
    if (any[0] && any[1]) {
      wholeFrom = (std::max(first[0], first[1]) + 1) / 2;
      wholeTo = (std::min(last[0], last[1]) + 1) / 2 - 1;
    }
    if (wholeFrom > wholeTo) wholeFrom = to + 1, wholeTo = to;
    for (int cx = wholeFrom; cx <= wholeTo; ++cx) {
      const float here = coverAt(cx);
      nearness[cx] = covered[cx] == kAllFour ? std::max(nearness[cx], here) : here;
      covered[cx] = kAllFour;
    }
    for (int cx = from; cx <= to; ++cx) {
      if (cx == wholeFrom) cx = wholeTo + 1;
      if (cx > to) break;
      const std::uint8_t mask =
          static_cast<std::uint8_t>((any[0] ? ColumnsIn(cx, first[0], last[0]) : 0) |
                                    (any[1] ? ColumnsIn(cx, first[1], last[1]) << 2 : 0));
      if ((mask | OutsideBits(cx, cy)) == kAllFour) {
        const float here = coverAt(cx);
        nearness[cx] = covered[cx] == kAllFour ? std::max(nearness[cx], here) : here;
        covered[cx] = kAllFour;
      } else if (mask && covered[cx] != kAllFour) {
        // Each covers a part: together, no nearer than the farther of them (a cell starts at +inf,
        // so its first cover sets it).
        nearness[cx] = std::min(nearness[cx], coverAt(cx));
        covered[cx] |= mask;
      }
    }
  }
}

bool OcclusionBuffer::Hides(std::span<const glm::vec2> outline, float nearest,
                            std::span<const DepthPlane> facing, float closer) const {
  if (!(nearest > 0.f)) return false;
  const Spans spans(outline, -kEdgeMargin, size_.x);
  if (!spans.usable()) return false;
  if (facing.size() > kMostPlanes) facing = facing.first(kMostPlanes);  // fewer say less: still sure
  const float nearestNearness = 1.f / nearest;
  bool reached = false;
  const int firstCellRow = std::max(0, spans.FirstRow() / 2);
  const int lastCellRow = std::min(cells_.y - 1, spans.LastRow() / 2);
  for (int cy = firstCellRow; cy <= lastCellRow; ++cy) {
    CellRowReach reach;
    if (!ReachCellRow(spans, cy, size_.y, reach)) continue;
    reached = true;
    // Every cell it reaches must be wholly covered nearer: a cell holds one depth for its four.
    const int from = reach.from, to = reach.to;
    const std::size_t row = static_cast<std::size_t>(cy) * cells_.x;
    const PlaneRow planes(facing, cy, false);
    bool behind = true;
    for (int cx = from; cx <= to; ++cx)
      behind &=
          covered_[row + cx] == kAllFour && planes.Least(cx, nearestNearness) < closer * nearness_[row + cx];
    if (!behind) return false;
  }
  return reached;
}

bool OcclusionBuffer::ReachesNothing(std::span<const glm::vec2> outline) const {
  const Spans spans(outline, -kEdgeMargin, size_.x);
  if (!spans.usable()) return false;
  const int firstRow = std::max(0, spans.FirstRow()), lastRow = std::min(size_.y - 1, spans.LastRow());
  int first = 0, last = 0;
  for (int row = firstRow; row <= lastRow; ++row)
    if (spans.Row(row, first, last)) return false;
  return true;
}

void OcclusionBuffer::Outline(std::span<const glm::vec2> points, std::vector<glm::vec2>& out) {
  // Gift wrapping: a piece has a dozen corners or so, and its outline half of them, so this
  // beats sorting them. Points on an edge and repeated points are left out.
  out.clear();
  if (points.size() < 3) return;
  std::size_t start = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].x < points[start].x || (points[i].x == points[start].x && points[i].y < points[start].y))
      start = i;
  std::size_t at = start;
  do {
    out.push_back(points[at]);
    if (out.size() > points.size()) {  // cannot close (points that are not numbers): nothing
      out.clear();
      return;
    }
    std::size_t next = at == 0 ? 1 : 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i == at) continue;
      const float turn = Cross(points[at], points[next], points[i]);
      const glm::vec2 toNext = points[next] - points[at], toI = points[i] - points[at];
      // Clockwise of the candidate, or in line with it and farther: the better next corner.
      if (turn < 0.f || (turn == 0.f && glm::dot(toI, toI) > glm::dot(toNext, toNext))) next = i;
    }
    at = next;
  } while (at != start && points[at] != points[start]);
  if (out.size() < 3) out.clear();
}

}  // namespace gf::engine
