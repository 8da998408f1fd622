/*
 * Maps between an output's pixels and the logical screen centred in it.
 */
#include "engine/render/screen_fit.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

namespace gf::engine {

ScreenFit FitLogicalScreen(glm::ivec2 outputSize, glm::vec2 logicalSize) {
  ScreenFit fit;
  if (outputSize.x <= 0 || outputSize.y <= 0) return fit;
  // The smaller ratio keeps both axes inside: 1080x1920 in a 1920x1080 output gives scale 0.5625,
  // size 608x1080 and offset (656, 0).
  fit.scale = std::min(outputSize.x / logicalSize.x, outputSize.y / logicalSize.y);
  fit.size = glm::ivec2(std::lround(logicalSize.x * fit.scale), std::lround(logicalSize.y * fit.scale));
  fit.size = glm::min(fit.size, outputSize);
  fit.offset = (outputSize - fit.size) / 2;
  return fit;
}

glm::vec2 OutputToLogical(const ScreenFit& fit, glm::ivec2 outputSize, glm::vec2 outputPointYDown) {
  // Flips y first, because the fit's offset counts from the bottom.
  const glm::vec2 yUp(outputPointYDown.x, static_cast<float>(outputSize.y) - outputPointYDown.y);
  return (yUp - glm::vec2(fit.offset)) / fit.scale;
}

}  // namespace gf::engine
