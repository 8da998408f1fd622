#pragma once
// Turns the pointer into button clicks. A press picks the topmost UI element under the pointer
// and the nearest Button at or above its object; releasing over that same button, while it is
// still interactable and active, clicks it. Releasing anywhere else clicks nothing.
//
// It reads the input in OnBeginFrame, so add it to the engine after the input sources.
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/ui/ui_tree.h"

namespace gf::engine {

class Button;

class UiInputSystem : public EngineSystem {
 public:
  void OnBeginFrame(Engine& engine) override;
  void OnSceneUnloading(Engine& engine, Scene& scene) override;

  // The button the pointer went down on, while it is held.
  Button* pressedButton() const { return pressed_.get(); }

 private:
  Ref<Button> pressed_;
  UiElementGather gather_;
};

// The button a press at `point` lands on: the nearest Button at or above the topmost hit's object,
// or none (also when the topmost element belongs to no button).
Button* ButtonUnderPoint(Engine& engine, glm::vec2 point, UiElementGather& gather);

}  // namespace gf::engine
