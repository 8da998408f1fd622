/*
 * Maps each game state to its enumerator's own spelling, and a value outside the enum, such as 6,
 * to "unknown".
 */
#include "game/flow/game_states.h"

namespace gf::game {

const char* GameStateName(GameStates state) {
  switch (state) {
    case GameStates::None:
      return "None";
    case GameStates::Begin:
      return "Begin";
    case GameStates::InGame:
      return "InGame";
    case GameStates::Win:
      return "Win";
    case GameStates::Lose:
      return "Lose";
    case GameStates::Store:
      return "Store";
  }
  return "unknown";
}

}  // namespace gf::game
