#pragma once
// Partly filled images (health bars, unlock progress, radial timers): the visible part is cut out
// on the CPU, so the renderer just draws triangles.
#include <vector>

#include "engine/core/enum_range.h"
#include "engine/render/screen_rect.h"

namespace gf::engine {

enum class FillMethod { Horizontal, Vertical, Radial360 };
GF_ENUM_RANGE(FillMethod, Horizontal, Radial360)
// Where the fill starts. Horizontal: Left or Right. Vertical: Bottom or Top.
// Radial360: the direction from the centre at which the sweep starts.
enum class FillOrigin { Left, Right, Bottom, Top };
GF_ENUM_RANGE(FillOrigin, Left, Top)

struct FillDef {
  FillMethod method = FillMethod::Horizontal;
  FillOrigin origin = FillOrigin::Left;
  float amount = 1.f;     // clamped to 0..1
  bool clockwise = true;  // Radial360 only, as seen on screen
};

struct FillVertex {
  glm::vec2 position;
  glm::vec2 uv;
};

// Triangles (three vertices each) covering the filled part of `rect`. `uvMin`/`uvMax` are image
// coordinates with (0,0) at the image's top-left, as sprites are stored.
std::vector<FillVertex> BuildFillTriangles(const ScreenRect& rect, const FillDef& fill,
                                           glm::vec2 uvMin = {0.f, 0.f}, glm::vec2 uvMax = {1.f, 1.f});

// Maps a point in `rect` to image coordinates (v flips: the rect's bottom is the image's bottom row).
glm::vec2 RectPointToUv(const ScreenRect& rect, glm::vec2 point, glm::vec2 uvMin, glm::vec2 uvMax);

}  // namespace gf::engine
