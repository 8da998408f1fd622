/*
 * Answers the press rule from the engine's UI: which objects lie under a point, in the raycast's
 * own order, and whether an object itself carries a button.
 */
#include "game/flow/ui_game_canvas_query.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_raycast.h"

namespace gf::game {

void UiGameCanvasQuery::RaycastAll(glm::vec2 screenPoint, std::vector<engine::SceneObject*>& hits) const {
  // The caller's list may still hold an earlier press's hits.
  hits.clear();
  for (const engine::UiHit& hit : engine::UiRaycastAll(engine_, screenPoint)) hits.push_back(hit.object);
}

bool UiGameCanvasQuery::HasButton(const engine::SceneObject& object) const {
  return object.Find<engine::Button>() != nullptr;
}

}  // namespace gf::game
