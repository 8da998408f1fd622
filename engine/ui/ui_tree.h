#pragma once
// The visible UI of a scene in draw order: canvases by sort order (equal orders in scene order),
// and inside a canvas its tree depth first, a parent before its children, earlier siblings
// before later ones. What is drawn later is on top.
#include <vector>

#include "engine/ui/ui_rect.h"

namespace gf::engine {

class Canvas;
class Scene;
class UiGraphic;

struct UiElement {
  UiGraphic* graphic = nullptr;
  const Canvas* canvas = nullptr;  // the root canvas the element belongs to
  ScreenRect rect;                 // on the logical screen
};

enum class UiSpace { Screen, World };

// Active, enabled graphics under active, enabled root canvases of one space: screen canvases
// (drawn over the scene, hit by presses) or world canvases (rects in the canvas's own pixels).
// A canvas below another canvas is part of its parent's tree (its own sort order is not used).
std::vector<UiElement> CollectUiElements(const Scene& scene, UiSpace space = UiSpace::Screen);

}  // namespace gf::engine
