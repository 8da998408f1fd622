#pragma once
// In-memory stand-ins for the flow's outside services; each records what the game asked of it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "game/flow/game_canvas_query.h"
#include "game/flow/store_transition_screens.h"

namespace gf::game::testing {

// The UI raycast as a fixed list of hits; objects in `buttons` carry a button.
class FakeCanvasQuery : public GameCanvasQuery {
 public:
  engine::SceneObject* canvas = nullptr;
  std::vector<engine::SceneObject*> hits;
  std::vector<const engine::SceneObject*> buttons;
  mutable int raycasts = 0;

  engine::SceneObject* GameCanvas() const override { return canvas; }
  void RaycastAll(glm::vec2, std::vector<engine::SceneObject*>& out) const override {
    ++raycasts;
    out = hits;
  }
  bool HasButton(const engine::SceneObject& o) const override {
    for (auto* b : buttons)
      if (b == &o) return true;
    return false;
  }
};

class RecordingStoreScreens : public StoreTransitionScreens {
 public:
  std::vector<std::string> calls;
  engine::Routine DisableUnlockItemParent() override {
    calls.push_back("DisableUnlockItemParent");
    co_await engine::Wait(0.2f);
    calls.push_back("UnlockItemParentClosed");
  }
  void CloseCurtains() override { calls.push_back("CloseCurtains"); }
};

}  // namespace gf::game::testing
