/*
 * Flattens the UI into a list in draw order. Collect picks the root canvases of one kind, sorts
 * them and walks each tree, handing every object's frame down to its children so that no element
 * has to climb back to its canvas. The free functions use fresh lists, while UiElementGather
 * reuses its own.
 */
#include "engine/ui/ui_tree.h"

#include <algorithm>

#include "engine/core/hierarchy_order.h"
#include "engine/core/live_components.h"
#include "engine/core/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_graphic.h"

namespace gf::engine {

namespace {

// Checks all ancestors, since plain objects may lie between two canvases. A nested canvas is
// reached by the walk from its root, so accepting it here would gather its graphics twice.
bool IsRootCanvas(const Canvas& canvas) {
  for (const Transform* t = canvas.transform().parent(); t; t = t->parent())
    if (t->object().Find<Canvas>()) return false;
  return true;
}

void Walk(const SceneObject& object, const UiFrame& parentFrame, const Canvas& canvas,
          std::vector<UiElement>& out) {
  // Leaving here skips the whole subtree, not just this object.
  if (!object.IsActiveInTree()) return;
  UiFrame frame = parentFrame;
  if (object.Find<Canvas>()) {
    // `canvas` is the root passed down the walk, so a canvas object nested in the tree starts from
    // the root's full size.
    frame = UiFrame::ForCanvas(canvas.size());
  } else if (const UiRect* rect = object.Find<UiRect>()) {
    frame = rect->FrameIn(parentFrame);
  }
  // Several graphics on one object share its frame and are drawn in component order.
  for (const auto& component : object.components())
    if (auto* g = dynamic_cast<UiGraphic*>(component.get()); g && !g->isDestroyed() && g->enabled())
      out.push_back({g, &canvas, frame.ToScreen()});
  for (const Transform* child : object.transform().children()) Walk(child->object(), frame, canvas, out);
}

void Collect(const Scene& scene, bool worldSpace, std::vector<Canvas*>& canvases,
             std::vector<UiElement>& out) {
  // Clearing keeps the capacity, which is what lets repeated gathers avoid new allocations.
  canvases.clear();
  out.clear();
  for (Canvas* c : LiveComponents<Canvas>(scene))
    if (IsRootCanvas(*c) && c->worldSpace == worldSpace) canvases.push_back(c);
  // By sort order, and equal orders in scene order.
  std::sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    // std::sort does not keep the order of equal items, so ties need the explicit hierarchy test.
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return ComesBeforeInHierarchy(*a, *b);
  });
  for (const Canvas* c : canvases) Walk(c->object(), UiFrame::ForCanvas(c->size()), *c, out);
}

}  // namespace

std::vector<UiElement> CollectUiElements(const Scene& scene) {
  std::vector<Canvas*> canvases;
  std::vector<UiElement> out;
  Collect(scene, false, canvases, out);
  return out;
}

std::vector<UiElement> CollectWorldUiElements(const Scene& scene) {
  std::vector<Canvas*> canvases;
  std::vector<UiElement> out;
  Collect(scene, true, canvases, out);
  return out;
}

const std::vector<UiElement>& UiElementGather::Screen(const Scene& scene) {
  Collect(scene, false, canvases_, elements_);
  return elements_;
}

const std::vector<UiElement>& UiElementGather::World(const Scene& scene) {
  // Uses the same two lists as Screen(), so either call overwrites the other's result.
  Collect(scene, true, canvases_, elements_);
  return elements_;
}

}  // namespace gf::engine
