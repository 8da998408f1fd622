/*
 * Lets the flow code reach the game screens through two services without knowing UIManager. Both
 * look the manager up at each call instead of holding it, so they follow scene changes after a
 * single installation. Without live screens the canvas is null and the transitions do nothing.
 */
#include "game/ui/screen_services.h"

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "game/flow/store_transition_screens.h"
#include "game/flow/ui_game_canvas_query.h"
#include "game/ui/ui_manager.h"

namespace gf::game {

namespace {

// The running scene's screens manager; none in a scene without screens.
UIManager* LiveScreens() {
  UIManager* ui = UIManager::instance.get();
  // The instance can still point at a manager whose scene is gone, so both are checked.
  return ui && !ui->scene().isGone() ? ui : nullptr;
}

class ScreensOnTheWayToTheStore : public StoreTransitionScreens {
 public:
  engine::Routine DisableUnlockItemParent() override {
    if (UIManager* ui = LiveScreens()) return ui->DisableUnlockItemParent();
    return Nothing();
  }
  void CloseCurtains() override {
    if (UIManager* ui = LiveScreens()) ui->CloseCurtains();
  }

 private:
  // An empty coroutine, so the caller still gets a routine that finishes at once.
  static engine::Routine Nothing() { co_return; }
};

}  // namespace

void InstallScreenServices(engine::Engine& engine) {
  if (auto* canvasQuery = engine.services().Get<UiGameCanvasQuery>())
    canvasQuery->SetCanvasSupplier([]() -> engine::SceneObject* {
      UIManager* ui = LiveScreens();
      return ui ? ui->gameCanvas.get() : nullptr;
    });
  engine.services().Provide<StoreTransitionScreens>(std::make_shared<ScreensOnTheWayToTheStore>());
}

}  // namespace gf::game
