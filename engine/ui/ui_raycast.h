#pragma once
// Which UI elements lie under a screen point (logical pixels, y up).
#include <glm/vec2.hpp>
#include <optional>
#include <vector>

#include "engine/ui/ui_tree.h"

namespace gf::engine {

class Engine;
class SceneObject;

struct UiHit {
  SceneObject* object = nullptr;
  UiGraphic* graphic = nullptr;
  ScreenRect rect;
};

// Every raycast-target graphic of the active scene whose rectangle holds `point`, topmost first:
// children above their parent, later siblings above earlier ones, higher canvas sort order above
// lower. Empty when no scene is running.
std::vector<UiHit> UiRaycastAll(Engine& engine, glm::vec2 point);
std::vector<UiHit> UiRaycastAll(const Scene& scene, glm::vec2 point);

// Only the topmost of them, or none; `gather` keeps its lists, so a press in play takes nothing
// from the heap.
std::optional<UiHit> UiRaycastTopmost(const Scene& scene, glm::vec2 point, UiElementGather& gather);

}  // namespace gf::engine
