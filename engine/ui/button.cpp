/*
 * Keeps a button's pressed state and look, and runs its click actions. SetPressed and
 * SetInteractable change the state and end in RefreshTint, which picks one tint from the two
 * flags. Click looks up each data binding by type and method name, then runs the code listeners.
 * OnStart does the same lookup only to log the bindings that cannot be resolved.
 */
#include "engine/ui/button.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/ui_graphic.h"

namespace gf::engine {

void ButtonBinding::Reflect(RecordBuilder<ButtonBinding>& t) {
  t.Field("target", &ButtonBinding::target);
  t.Field("component", &ButtonBinding::component);
  t.Field("method", &ButtonBinding::method);
}

void Button::Reflect(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable);
  t.Field("targetGraphic", &Button::targetGraphic);
  t.Field("normalTint", &Button::normalTint);
  t.Field("pressedTint", &Button::pressedTint);
  t.Field("disabledTint", &Button::disabledTint);
  t.Field("clickActions", &Button::clickActions);
  t.Field("pressed", &Button::pressed_, kHidden);
  t.Method("Click", &Button::Click);
}

void Button::SetInteractable(bool value) {
  interactable = value;
  // Otherwise a button disabled while held would look pressed once enabled again.
  if (!interactable) pressed_ = false;
  RefreshTint();
}

Button::ListenerId Button::AddClickListener(std::function<void()> listener) {
  // A removal does not give its id back, so a stale id does not hit a listener added later.
  ListenerId id = nextId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void Button::RemoveListener(ListenerId id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() {
  listeners_.clear();
}

namespace {
// The first live match wins; a second component of the same type on the object is not reached.
Component* FindComponentByTypeName(const SceneObject& object, const std::string& typeName) {
  for (const auto& c : object.components())
    if (!c->isDestroyed() && c->Type().name == typeName) return c.get();
  return nullptr;
}
}  // namespace

void Button::CallBinding(const ButtonBinding& binding) {
  // Resolved again on every click, because the target or its component may have been destroyed
  // since OnStart.
  SceneObject* target = binding.target.get();
  Component* component = target ? FindComponentByTypeName(*target, binding.component) : nullptr;
  const MethodInfo* method = component ? component->Type().FindMethod(binding.method) : nullptr;
  if (!method) return;  // reported once at start
  method->call(*component);
}

void Button::Click() {
  // Copies: a listener may add or remove listeners, or destroy this button's object.
  std::vector<ButtonBinding> bindings = clickActions;
  std::vector<Listener> listeners = listeners_;
  // Keep this part to the copies: CallBinding reads only its argument, so no member is touched
  // after a binding has destroyed the button.
  for (const ButtonBinding& b : bindings) CallBinding(b);
  for (const Listener& l : listeners) l.call();
}

void Button::SetPressed(bool pressed) {
  // A press on a button that is not interactable is stored as not pressed.
  pressed_ = pressed && interactable;
  RefreshTint();
}

UiGraphic* Button::Target() const {
  if (UiGraphic* g = targetGraphic.get()) return g;
  return Find<UiGraphic>();
}

void Button::RefreshTint() {
  UiGraphic* g = Target();
  if (!g) return;
  // Disabled wins over pressed, which matters when interactable is set directly and pressed_ is
  // still true.
  g->SetTint(!interactable ? disabledTint : pressed_ ? pressedTint : normalTint);
}

void Button::OnActivate() {
  RefreshTint();
}

void Button::OnStart() {
  for (const ButtonBinding& b : clickActions) {
    SceneObject* target = b.target.get();
    Component* component = target ? FindComponentByTypeName(*target, b.component) : nullptr;
    if (!target || !component || !component->Type().FindMethod(b.method)) {
      engine().log().Write("ui: button " + object().Path() + ": click binding " + b.component + "." +
                           b.method +
                           (!target      ? " has no target object"
                            : !component ? " names a component that " + target->Path() + " does not have"
                                         : " names a method that " + b.component + " does not register"));
    }
  }
}

// `interactable` is a plain field that game code may set directly; keep the look in step.
void Button::OnLateFrame() {
  RefreshTint();
}

void Button::OnDeactivate() {
  // OnActivate does not reset this, so a button deactivated while held would come back pressed.
  pressed_ = false;
  RefreshTint();
}

}  // namespace gf::engine
