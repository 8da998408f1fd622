/*
 * Turns a tap on a displayed gun into an equip request and shows the highlight that results. The
 * tap goes to StoreManager::SelectGun, which stores the choice and calls back GunOutlineSwitch, on
 * for this gun and off for found guns of other types. The store uses ColliderSwitch to hold off
 * taps while a new gun is presented.
 */
#include "game/ui/selectable_gun.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/fx/outline.h"
#include "engine/physics/collider.h"
#include "game/flow/haptic_manager.h"
#include "game/ui/store_manager.h"

namespace gf::game {

void SelectableGun::Reflect(engine::TypeBuilder<SelectableGun>& t) {
  t.Field("gunType", &SelectableGun::gunType);
  t.Field("outlineHighlighter", &SelectableGun::outlineHighlighter, engine::kHidden);
  t.Field("gunInfoUI", &SelectableGun::gunInfoUI);
}

void SelectableGun::OnCreate() {
  outlineHighlighter = object().Find<engine::Outline>();
  if (!outlineHighlighter) {
    engine().log().Write("store: the gun '" + object().name() +
                         "' has no Outline; it is equipped without one");
    return;
  }
  // Starts unlit; the store lights the equipped gun once it has opened.
  outlineHighlighter->Switch(false);
}

void SelectableGun::OnTap() {
  HapticManager::SelectionVibration(engine());
  if (StoreManager* store = StoreManager::instance.get()) store->SelectGun(*this);
}

// The two parts are independent, so a gun without an outline still shows its information element.
void SelectableGun::GunOutlineSwitch(bool target) {
  if (outlineHighlighter) outlineHighlighter->Switch(target);
  if (gunInfoUI) gunInfoUI->Activate(target);
}

void SelectableGun::ColliderSwitch(bool target) {
  if (engine::Collider* collider = object().Find<engine::Collider>()) collider->SetEnabled(target);
}

bool SelectableGun::outlineOn() const {
  // Enabled is the switch; the outline draws while its object is shown.
  return outlineHighlighter && outlineHighlighter->enabled();
}

}  // namespace gf::game
