#pragma once
// The states a level scene moves through. Stored as plain integers in scene data and the dump.
#include <cstdint>

#include "engine/core/enum_range.h"

namespace gf::game {

enum class GameStates : int32_t {
  None = 0,    // loaded, the level has not announced its start
  Begin = 1,   // start screen up, waiting for the first press
  InGame = 2,  // play is running
  Win = 3,     // every enemy is dead
  Lose = 4,    // the player's health reached zero
  Store = 5,   // the store button was pressed; the store scene is loading
};
GF_ENUM_RANGE(GameStates, None, Store)

const char* GameStateName(GameStates state);

}  // namespace gf::game
