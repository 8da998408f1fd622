/*
 * Finds the graphics under a point by testing the gathered elements from last drawn to first. One
 * form returns every hit from fresh lists, the other stops at the first and reuses the caller's
 * lists.
 */
#include "engine/ui/ui_raycast.h"

#include "engine/core/engine.h"
#include "engine/ui/ui_graphic.h"

namespace gf::engine {

std::vector<UiHit> UiRaycastAll(const Scene& scene, glm::vec2 point) {
  std::vector<UiElement> elements = CollectUiElements(scene);
  std::vector<UiHit> hits;
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->graphic->receivesPointer && it->rect.Contains(point))
      hits.push_back({&it->graphic->object(), it->graphic, it->rect});
  return hits;
}

std::optional<UiHit> UiRaycastTopmost(const Scene& scene, glm::vec2 point, UiElementGather& gather) {
  const std::vector<UiElement>& elements = gather.Screen(scene);
  // Draw order puts the topmost element last, hence the reverse walk. Graphics that do not receive
  // the pointer are passed over, so a press reaches what lies beneath them.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->graphic->receivesPointer && it->rect.Contains(point))
      return UiHit{&it->graphic->object(), it->graphic, it->rect};
  return std::nullopt;
}

std::vector<UiHit> UiRaycastAll(Engine& engine, glm::vec2 point) {
  Scene* scene = engine.activeScene();
  if (!scene) return {};
  return UiRaycastAll(*scene, point);
}

}  // namespace gf::engine
