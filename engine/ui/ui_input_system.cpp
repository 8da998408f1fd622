/*
 * Follows one press from pointer down to release. Each frame may start a press, then updates or
 * ends the held one, using the same raycast to ask which button is under the pointer. The held
 * button is kept in a Ref and checked for liveness before use.
 */
#include "engine/ui/ui_input_system.h"

#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_raycast.h"

namespace gf::engine {

Button* ButtonUnderPoint(Engine& engine, glm::vec2 point, UiElementGather& gather) {
  const Scene* scene = engine.activeScene();
  const std::optional<UiHit> hit = scene ? UiRaycastTopmost(*scene, point, gather) : std::nullopt;
  if (!hit) return nullptr;
  Button* b = hit->object->FindInParents<Button>();
  return b && b->IsLive() ? b : nullptr;
}

void UiInputSystem::OnBeginFrame(Engine& engine) {
  const InputState& in = engine.input();
  if (in.PrimaryWentDown()) {
    if (Button* old = pressed_.get()) old->SetPressed(false);
    pressed_ = nullptr;
    Button* b = ButtonUnderPoint(engine, in.pointerPosition(), gather_);
    if (b && b->IsInteractable()) {
      pressed_ = b;
      b->SetPressed(true);
    }
  }
  // Read again after the press step, so a press and release within one frame still click.
  Button* held = pressed_.get();
  if (!held) return;
  if (!held->IsLive()) {
    pressed_ = nullptr;
    return;
  }
  bool over = ButtonUnderPoint(engine, in.pointerPosition(), gather_) == held;
  if (in.PrimaryWentUp()) {
    held->SetPressed(false);
    // Cleared before Click(), so code run by the click finds no button held.
    pressed_ = nullptr;
    if (over && held->IsInteractable()) held->Click();
  } else {
    // The pressed look follows the pointer: sliding off the button shows it released.
    held->SetPressed(over);
  }
}

void UiInputSystem::OnSceneUnloading(Engine&, Scene&) {
  pressed_ = nullptr;
}

}  // namespace gf::engine
