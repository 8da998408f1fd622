#pragma once
// The start-on-press rule's view of the UI: the engine's UI raycast and buttons, and the game
// canvas named by a supplier that the game screens set. With no supplier (or a supplier that
// answers null) there is no game canvas, so every press may start play.
#include <functional>

#include "game/flow/game_canvas_query.h"

namespace gf::engine {
class Engine;
}

namespace gf::game {

class UiGameCanvasQuery : public GameCanvasQuery {
 public:
  using CanvasSupplier = std::function<engine::SceneObject*()>;

  explicit UiGameCanvasQuery(engine::Engine& engine) : engine_(engine) {}

  void SetCanvasSupplier(CanvasSupplier supplier) { supplier_ = std::move(supplier); }

  engine::SceneObject* GameCanvas() const override { return supplier_ ? supplier_() : nullptr; }
  void RaycastAll(glm::vec2 screenPoint, std::vector<engine::SceneObject*>& hits) const override;
  bool HasButton(const engine::SceneObject& object) const override;

 private:
  engine::Engine& engine_;  // the service lives inside the engine it reads
  CanvasSupplier supplier_;
};

}  // namespace gf::game
