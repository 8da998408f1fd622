#pragma once
// Plays the sounds of the level's turning points: the win and lose stingers on the state events.
// (Shots, gates, breaking parts and enemies play their own sounds where they happen.) One sits
// on the level's Managers object.
#include "engine/core/component.h"
#include "game/flow/game_states.h"

namespace gf::game {

class SoundManager : public engine::Component {
  GF_COMPONENT(SoundManager)

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void PlayStateSound(GameStates currentGameState);
};

}  // namespace gf::game
