#pragma once
// The level scene's record of the game state, the input gate and the movement base; turns the
// first press off the game canvas's buttons into the start of play.
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/flow/game_states.h"

namespace gf::game {

class GameManager : public engine::Component {
  GF_COMPONENT(GameManager)
 public:
  static engine::Ref<GameManager> instance;

  bool inputOpen = true;
  engine::Ref<engine::SceneObject> movementBase;
  GameStates currentGameState = GameStates::None;

  void ChangeGameState(GameStates gameState) { currentGameState = gameState; }
  void SwitchInput(bool input) { inputOpen = input; }
  // Whether the pointer is over a button that lies on or below the game canvas.
  bool IsPointerOverUIObject() const;

 protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnFrame() override;
};

}  // namespace gf::game
