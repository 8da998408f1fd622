#pragma once
// The root of a UI tree. A screen canvas covers the whole logical screen (the engine's screen size,
// 1080x1920 by default); the UiRects below it lay out against it. Canvases with a higher sort
// order draw above and take presses before lower ones; equal orders keep scene order (later is
// above).
//
// A world canvas (worldSpace) is a panel in the 3D scene instead: `worldSize` pixels laid out the
// same way, `unitsPerPixel` world units each, centred on the canvas's object and read from the
// side its forward axis points to (turn its forward toward the camera to face it). It is drawn
// with the scene, hidden behind what stands in front of it, and takes no presses.
#include <cstdint>
#include <glm/vec2.hpp>

#include "engine/core/component.h"

namespace gf::engine {

class Canvas : public Component {
  GF_COMPONENT(Canvas)
 public:
  int32_t sortOrder = 0;
  bool worldSpace = false;
  glm::vec2 worldSize{100.f, 100.f};  // pixels, world canvases only
  float unitsPerPixel = 0.01f;        // world canvases only

  // The pixels the UI lays out against: the logical screen, or a world canvas's worldSize.
  glm::vec2 size() const;
};

}  // namespace gf::engine
