/*
 * Turns anchors, pivot, size and scale into screen rectangles. ComputeFrame and ParentFrameOf call
 * each other up the hierarchy until they meet a canvas or run out of parents, and FrameIn then
 * applies each rect on the way back down.
 */
#include "engine/ui/ui_rect.h"

#include <glm/common.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"

namespace gf::engine {

void UiRect::Reflect(TypeBuilder<UiRect>& t) {
  t.Field("anchorMin", &UiRect::anchorMin);
  t.Field("anchorMax", &UiRect::anchorMax);
  t.Field("pivot", &UiRect::pivot);
  t.Field("anchoredPosition", &UiRect::anchoredPosition);
  t.Field("size", &UiRect::size);
}

ScreenRect UiFrame::ToScreen() const {
  // A negative scale mirrors the rectangle; min and max stay ordered.
  glm::vec2 a = origin + scale * rectMin;
  // With origin 100, scale -1, rectMin -50 and size 100 on one axis, the corners come out as 150
  // and 50, and are returned as 50 to 150.
  glm::vec2 b = origin + scale * (rectMin + size);
  return {glm::min(a, b), glm::max(a, b)};
}

UiFrame UiRect::FrameIn(const UiFrame& parent) const {
  glm::vec2 anchorLo = parent.rectMin + anchorMin * parent.size;
  glm::vec2 anchorHi = parent.rectMin + anchorMax * parent.size;
  // On a stretched element the pivot picks the point between the anchors: anchors 0 and 1 in a
  // 1080 wide parent with pivot 0.25 give 270.
  glm::vec2 reference = anchorLo + (anchorHi - anchorLo) * pivot;
  glm::vec2 pivotInParent = reference + anchoredPosition;

  UiFrame f;
  // Anchors 0 and 1 in a 1080 wide parent with size.x = -40 give a width of 1040, a margin of 40
  // in total.
  f.size = (anchorHi - anchorLo) + size;
  f.rectMin = -pivot * f.size;
  glm::vec3 s = transform().localScale();
  // `pivotInParent` is measured from the parent's pivot, so the parent's scale moves this element
  // as well as resizing it.
  f.origin = parent.origin + parent.scale * pivotInParent;
  f.scale = parent.scale * glm::vec2(s.x, s.y);
  return f;
}

namespace {
UiFrame WholeScreen(const SceneObject& object) {
  glm::vec2 screen = object.scene().hasEngine() ? glm::vec2(object.scene().engine().screenSize())
                                                : glm::vec2(1080.f, 1920.f);
  return UiFrame::ForCanvas(screen);
}
}  // namespace

UiFrame ParentFrameOf(const SceneObject& object) {
  // The canvas is tested before the rect, so a UiRect on the canvas object cannot shrink the area
  // its children lay out in.
  if (const Canvas* canvas = object.Find<Canvas>()) return UiFrame::ForCanvas(canvas->size());
  if (const UiRect* rect = object.Find<UiRect>()) return rect->ComputeFrame();
  if (const Transform* parent = object.transform().parent()) return ParentFrameOf(parent->object());
  return WholeScreen(object);
}

UiFrame UiRect::ComputeFrame() const {
  // An element on the canvas object itself fills the canvas.
  if (const Canvas* canvas = Find<Canvas>()) return UiFrame::ForCanvas(canvas->size());
  const Transform* parent = transform().parent();
  if (!parent) return FrameIn(WholeScreen(object()));
  return FrameIn(ParentFrameOf(parent->object()));
}

}  // namespace gf::engine
