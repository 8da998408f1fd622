#pragma once
// Layout of a UI element inside its parent's rectangle (the nearest UiRect above it, or the canvas).
//
// Anchors are fractions of the parent rectangle (0,0 bottom-left, 1,1 top-right). When anchorMin
// equals anchorMax the element has a fixed size `size`; when they differ it stretches with
// the parent and `size` is added to the stretched size. `anchoredPosition` places the pivot
// relative to the anchors' reference point (the anchors blended by the pivot). The object's local
// scale (x, y) scales the element and everything below it about the pivot. Rotation is ignored.
#include <glm/vec2.hpp>

#include "engine/core/component.h"
#include "engine/render/screen_rect.h"

namespace gf::engine {

// How an element maps its own layout space to the screen: screen = origin + scale * local, where
// local (0,0) is the pivot and the element's rectangle spans rectMin .. rectMin + size.
struct UiFrame {
  glm::vec2 origin{0.f};
  glm::vec2 scale{1.f};
  glm::vec2 rectMin{0.f};
  glm::vec2 size{0.f};

  // The frame of a whole canvas of `size` pixels.
  static UiFrame ForCanvas(glm::vec2 size) { return {{0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, size}; }
  ScreenRect ToScreen() const;
};

class UiRect : public Component {
  GF_COMPONENT(UiRect)
 public:
  glm::vec2 anchorMin{0.5f, 0.5f};
  glm::vec2 anchorMax{0.5f, 0.5f};
  glm::vec2 pivot{0.5f, 0.5f};
  glm::vec2 anchoredPosition{0.f, 0.f};
  glm::vec2 size{100.f, 100.f};

  // Setters and getters for tweens and game code (a tween of the anchored Y goes through these).
  void SetAnchoredPosition(glm::vec2 p) { anchoredPosition = p; }
  void SetAnchoredX(float x) { anchoredPosition.x = x; }
  void SetAnchoredY(float y) { anchoredPosition.y = y; }
  float anchoredX() const { return anchoredPosition.x; }
  float anchoredY() const { return anchoredPosition.y; }
  void SetSize(glm::vec2 s) { size = s; }
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // This element's frame, given the frame of its parent rectangle.
  UiFrame FrameIn(const UiFrame& parent) const;
  // This element's frame by walking up to its canvas (a canvas-less element lays out against the
  // whole screen).
  UiFrame ComputeFrame() const;
  ScreenRect ComputeScreenRect() const { return ComputeFrame().ToScreen(); }
};

// The frame that children of `object` lay out against: the object's own UiRect, its canvas, or
// (for a plain grouping object) whatever is above it.
UiFrame ParentFrameOf(const SceneObject& object);

}  // namespace gf::engine
