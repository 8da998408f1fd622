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
  // Before the level's first frame: every sound of the game rendered (once a session), so that the
  // first win, death or shot does not render its sound in the frame it happens.
  void OnStart() override;
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  void PlayStateSound(GameStates currentGameState);
};

}  // namespace gf::game
