#pragma once
// The root of a UI tree. It covers the whole logical screen (the engine's screen size, 1080x1920
// by default); the UiRects below it lay out against it. Canvases with a higher sort order draw
// above and take presses before lower ones; equal orders keep scene order (later is above).
#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace gf::engine {

class Canvas : public Component {
  GF_COMPONENT(Canvas)
 public:
  int32_t sortOrder = 0;

  // The logical screen size in pixels.
  glm::vec2 size() const;
};

}  // namespace gf::engine
