/*
 * Builds the triangles of a partly filled image. BuildFillTriangles clamps the amount, then either
 * shrinks the rect along one axis and cuts it into two triangles, or fans triangles out from the
 * centre for a radial sweep. Vertices get their uv from their place in the full rect, so a partial
 * fill crops the image rather than squeezing it.
 */
#include "engine/render/ui_fill.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <glm/gtc/constants.hpp>

namespace gf::engine {

// Divides by the rect's size, so width and height must not be zero; BuildFillTriangles returns
// early in that case. With v from 0 to 1, a point a quarter of the way up gets v = 1 - 0.25 =
// 0.75.
glm::vec2 RectPointToUv(const ScreenRect& rect, glm::vec2 point, glm::vec2 uvMin, glm::vec2 uvMax) {
  const glm::vec2 size = rect.Size();
  const glm::vec2 f((point.x - rect.min.x) / size.x, (point.y - rect.min.y) / size.y);
  return {uvMin.x + f.x * (uvMax.x - uvMin.x), uvMax.y - f.y * (uvMax.y - uvMin.y)};
}

namespace {

void AddQuad(std::vector<FillVertex>& out, const ScreenRect& full, const ScreenRect& part, glm::vec2 uvMin,
             glm::vec2 uvMax) {
  const glm::vec2 corners[4] = {part.min, {part.max.x, part.min.y}, part.max, {part.min.x, part.max.y}};
  for (int i : {0, 1, 2, 0, 2, 3}) out.push_back({corners[i], RectPointToUv(full, corners[i], uvMin, uvMax)});
}

// Radians, counter-clockwise from the positive x axis, as y points up.
float StartAngle(FillOrigin origin) {
  switch (origin) {
    case FillOrigin::Right:
      return 0.f;
    case FillOrigin::Top:
      return glm::half_pi<float>();
    case FillOrigin::Left:
      return glm::pi<float>();
    case FillOrigin::Bottom:
      return -glm::half_pi<float>();
  }
  return 0.f;
}

// Where a ray from the centre at `angle` leaves the rectangle.
glm::vec2 BorderPoint(glm::vec2 center, glm::vec2 half, float angle) {
  const glm::vec2 d(std::cos(angle), std::sin(angle));
  // Distance along the ray to the left or right side. A nearly vertical ray gets a huge value
  // instead of a division by almost zero, so ty decides. For half = (2, 1) at angle 0, tx = 2 is
  // the smaller.
  const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
  const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
  return center + d * std::min(tx, ty);
}

void AddRadial(std::vector<FillVertex>& out, const ScreenRect& rect, const FillDef& fill, float amount,
               glm::vec2 uvMin, glm::vec2 uvMax) {
  const glm::vec2 center = rect.Center(), half = rect.Size() * 0.5f;
  const float a0 = StartAngle(fill.origin);
  // Clockwise is negative: a quarter from Top runs from pi/2 down to 0, ending at the right.
  const float sweep = glm::two_pi<float>() * amount * (fill.clockwise ? -1.f : 1.f);
  const float a1 = a0 + sweep;
  const float lo = std::min(a0, a1), hi = std::max(a0, a1);

  // The border is straight between corners, so one triangle per corner-to-corner stretch is exact.
  std::vector<float> angles{a0};
  const float cornerAngles[4] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x),
                                 std::atan2(-half.y, -half.x), std::atan2(-half.y, half.x)};
  // atan2 gives angles from -pi to pi, but a sweep can reach towards -5pi/2 or 3pi, so each corner
  // is tried at several whole turns.
  for (float c : cornerAngles)
    for (int turn = -2; turn <= 2; ++turn) {
      const float a = c + turn * glm::two_pi<float>();
      if (a > lo && a < hi) angles.push_back(a);
    }
  // Only the corners are sorted, in sweep direction. The start angle stays first and the end is
  // appended afterwards, so each neighbouring pair spans one triangle.
  std::sort(angles.begin() + 1, angles.end(),
            [&](float x, float y) { return fill.clockwise ? x > y : x < y; });
  angles.push_back(a1);

  const FillVertex centerVertex{center, RectPointToUv(rect, center, uvMin, uvMax)};
  for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
    const glm::vec2 p = BorderPoint(center, half, angles[i]), q = BorderPoint(center, half, angles[i + 1]);
    out.push_back(centerVertex);
    out.push_back({p, RectPointToUv(rect, p, uvMin, uvMax)});
    out.push_back({q, RectPointToUv(rect, q, uvMin, uvMax)});
  }
}

}  // namespace

std::vector<FillVertex> BuildFillTriangles(const ScreenRect& rect, const FillDef& fill, glm::vec2 uvMin,
                                           glm::vec2 uvMax) {
  std::vector<FillVertex> out;
  const float amount = std::clamp(fill.amount, 0.f, 1.f);
  const glm::vec2 size = rect.Size();
  if (amount <= 0.f || size.x <= 0.f || size.y <= 0.f) return out;
  ScreenRect part = rect;
  switch (fill.method) {
    case FillMethod::Horizontal:
      assert((fill.origin == FillOrigin::Left || fill.origin == FillOrigin::Right) &&
             "a horizontal fill starts at Left or Right");
      // The edge opposite the origin moves: for x from 0 to 200 and amount 0.25, Right keeps 150
      // to 200 and Left keeps 0 to 50.
      if (fill.origin == FillOrigin::Right)
        part.min.x = rect.max.x - size.x * amount;
      else
        part.max.x = rect.min.x + size.x * amount;
      AddQuad(out, rect, part, uvMin, uvMax);
      break;
    case FillMethod::Vertical:
      assert((fill.origin == FillOrigin::Bottom || fill.origin == FillOrigin::Top) &&
             "a vertical fill starts at Bottom or Top");
      if (fill.origin == FillOrigin::Top)
        part.min.y = rect.max.y - size.y * amount;
      else
        part.max.y = rect.min.y + size.y * amount;
      AddQuad(out, rect, part, uvMin, uvMax);
      break;
    case FillMethod::Radial360:
      // A full turn is the whole rect, so one quad replaces the fan.
      if (amount >= 1.f)
        AddQuad(out, rect, rect, uvMin, uvMax);
      else
        AddRadial(out, rect, fill, amount, uvMin, uvMax);
      break;
  }
  return out;
}

}  // namespace gf::engine
