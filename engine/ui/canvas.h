#pragma once
// The root of a UI tree. It covers the whole logical screen (the engine's screen size, 1080x1920
// by default); the UiRects below it lay out against it. Canvases with a higher sort order draw
// above and take presses before lower ones; equal orders keep scene order (later is above).
#include <cstdint>
#include <glm/vec2.hpp>
#include <vector>

#include "engine/core/component.h"

namespace gf::engine {

class Canvas : public Component {
  GF_COMPONENT(Canvas)
 public:
  int32_t sortOrder = 0;
  // A world-space canvas lies in its object's local xy plane, centred on the object, and is read
  // from the side its object's +z points away from (like a sign facing a camera that looks along
  // +z). Its UI lays out on `worldSize` pixels, `pixelsPerUnit` of them to a world unit; its
  // labels and images (as flat colour: bars and panels) are drawn, depth-tested with the scene, and presses
  // never reach it.
  bool worldSpace = false;
  glm::vec2 worldSize{100.f, 100.f};
  float pixelsPerUnit = 100.f;

  // The pixels the UI lays out on: the logical screen, or worldSize for a world-space canvas.
  glm::vec2 size() const;

  // Live canvases are listed (LiveComponents<Canvas>): the UI is gathered from them each frame.

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
};

}  // namespace gf::engine
