#pragma once
// The sound on/off switch beside the haptics switch on the start screen. It writes the stored
// "SoundOn" (1 on, 0 off; absent reads as on) and shows the face for it; turning sound back on
// plays the gate's chime, so the player hears that it is on.
//
// Object shape: the switch's object holds this component and its Button; `onFace` and `offFace`
// are its two faces (children), one shown at a time.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::game {

class SoundSwitch : public engine::Component {
  GF_COMPONENT(SoundSwitch)
 public:
  engine::Ref<engine::SceneObject> onFace;
  engine::Ref<engine::SceneObject> offFace;

  void Switch();

 protected:
  void OnCreate() override;
  void OnActivate() override;

 private:
  void ShowFace();
};

}  // namespace gf::game
