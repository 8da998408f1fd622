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
  ScreenRect rect;                 // on the logical screen; on its canvas's worldSize for world canvases
};

// Active, enabled graphics under active, enabled root canvases on the screen. A canvas below
// another canvas is part of its parent's tree (its own sort order is not used).
std::vector<UiElement> CollectUiElements(const Scene& scene);
// The same for world-space canvases, with rectangles in pixels of each canvas's own worldSize.
std::vector<UiElement> CollectWorldUiElements(const Scene& scene);

// The same gathers into lists kept between calls, so what gathers the UI every frame (the
// presenter, the pointer over buttons) takes nothing from the heap once the lists have grown.
// A returned list is valid until the next call.
class UiElementGather {
 public:
  const std::vector<UiElement>& Screen(const Scene& scene);
  const std::vector<UiElement>& World(const Scene& scene);

 private:
  std::vector<Canvas*> canvases_;
  std::vector<UiElement> elements_;
};

}  // namespace gf::engine
