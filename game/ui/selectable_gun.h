#pragma once
// A gun on its stand in the store scene. Tapping it equips it (through the store) with a selection
// haptic; while it is the equipped gun its outline and its information element show. A locked
// gun's model is hidden, so it can be neither found nor tapped.
//
// Object shape: the gun's model, with a collider (receives the taps) and an Outline.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/shared/gun_types.h"

namespace gf::engine {
class Outline;
}

namespace gf::game {

class SelectableGun : public engine::Component {
  GF_COMPONENT(SelectableGun)
 public:
  GunTypes gunType = GunTypes::None;

  void GunOutlineSwitch(bool target);
  void ColliderSwitch(bool target);

  // Read-only views for the tests and the dump.
  bool outlineOn() const;
  engine::SceneObject* infoElement() const { return gunInfoUI.get(); }

 protected:
  void OnCreate() override;
  void OnTap() override;

 private:
  engine::Ref<engine::Outline> outlineHighlighter;
  engine::Ref<engine::SceneObject> gunInfoUI;  // shown while the gun is highlighted
};

}  // namespace gf::game
