#pragma once
// Fitting the logical screen (1080x1920 portrait) into an output of any size: scaled uniformly,
// centred, with bars on the longer side (letterbox).
#include <glm/vec2.hpp>

namespace gf::engine {

inline constexpr glm::vec2 kLogicalScreenSize{1080.f, 1920.f};

struct ScreenFit {
  glm::ivec2 offset{0};  // bottom-left of the logical screen in output pixels, y up
  glm::ivec2 size{0};    // output pixels covered by the logical screen
  float scale = 1.f;     // output pixels per logical pixel
};

ScreenFit FitLogicalScreen(glm::ivec2 outputSize, glm::vec2 logicalSize = kLogicalScreenSize);
// An output position (pixels from the top-left, y down, as windows report them) in logical pixels
// with y up. Points in the bars map outside 0..logicalSize.
glm::vec2 OutputToLogical(const ScreenFit& fit, glm::ivec2 outputSize, glm::vec2 outputPointYDown);

}  // namespace gf::engine
