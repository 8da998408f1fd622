#pragma once
// What the start-on-press rule needs from the game screens: the game canvas of the running scene
// and the UI raycast. The UI module provides one through Engine::services(); without one (or in a
// scene with no game canvas) no press counts as over a button.
#include <glm/vec2.hpp>
#include <vector>

namespace gf::engine {
class SceneObject;
}

namespace gf::game {

class GameCanvasQuery {
 public:
  virtual ~GameCanvasQuery() = default;
  // The running scene's game canvas object; null when the scene has no screens.
  virtual engine::SceneObject* GameCanvas() const = 0;
  // Every UI element under a screen point (pixels, y up), topmost first.
  virtual void RaycastAll(glm::vec2 screenPoint, std::vector<engine::SceneObject*>& hits) const = 0;
  // Whether the object itself carries a button.
  virtual bool HasButton(const engine::SceneObject& object) const = 0;
};

}  // namespace gf::game
