#pragma once
// A pressable control. A press and release on the same interactable button is a click (the
// UiInputSystem decides that); a click runs the listeners bound in data first, then those added
// in code, each in the order added. While pressed, the target image is tinted `pressedTint`;
// while not interactable it is tinted `disabledTint`.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::engine {

class UiGraphic;

// A click listener bound in data: `method` (from the reflection's method list) of the component
// of type `component` on `target`.
struct ButtonBinding {
  GF_RECORD(ButtonBinding)
  Ref<SceneObject> target;
  std::string component;
  std::string method;
};

class Button : public Component {
  GF_COMPONENT(Button)
 public:
  using ListenerId = uint32_t;

  bool interactable = true;
  // The graphic that shows the pressed and disabled looks; the object's own graphic when unset.
  Ref<UiGraphic> targetGraphic;
  Color normalTint{1.f, 1.f, 1.f, 1.f};
  Color pressedTint{0.78f, 0.78f, 0.78f, 1.f};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
  std::vector<ButtonBinding> clickActions;

  bool IsInteractable() const { return interactable; }
  void SetInteractable(bool value);

  ListenerId AddClickListener(std::function<void()> listener);
  void RemoveListener(ListenerId id);
  void RemoveAllListeners();  // code listeners only; data bindings stay
  size_t listenerCount() const { return listeners_.size(); }

  // Runs the listeners as a click does (also for tests and scripted presses). Listeners added or
  // removed by a listener take effect from the next click.
  void Click();

  bool isPressed() const { return pressed_; }
  // Called by the UiInputSystem while the pointer holds this button down and is over it.
  void SetPressed(bool pressed);

 protected:
  void OnActivate() override;
  void OnStart() override;
  void OnLateFrame() override;
  void OnDeactivate() override;

 private:
  struct Listener {
    ListenerId id;
    std::function<void()> call;
  };
  UiGraphic* Target() const;
  void RefreshTint();
  void CallBinding(const ButtonBinding& binding);

  std::vector<Listener> listeners_;
  ListenerId nextId_ = 1;
  bool pressed_ = false;
};

}  // namespace gf::engine
