#pragma once
// The level's camera director: plays the play or win state of the animation controller on its own
// object when the game state changes; the virtual-camera system follows the state.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/flow/game_states.h"

namespace gf::engine {
class Animator;
}

namespace gf::game {

class CameraManager : public engine::Component {
  GF_COMPONENT(CameraManager)
 public:
  engine::Ref<engine::SceneObject> playVirtualCamera;  // Begin, InGame and Lose
  engine::Ref<engine::SceneObject> winVirtualCamera;   // Win
  engine::Ref<engine::SceneObject> currentVirtualCamera;

  // None, Store and unknown values change nothing.
  void ChangeCamera(GameStates currentGameState);

 protected:
  void OnCreate() override;
  // Subscribed only while enabled: a change raised while the director is off is not caught up.
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  engine::Ref<engine::Animator> _anim;  // on the director's own object; "PlayCam" and "WinCam" states
};

}  // namespace gf::game
