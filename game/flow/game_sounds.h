#pragma once
// Every sound of the game, in one list (game_sounds.cpp holds how each one is made). Sounds are
// rendered from code before a level's first frame (SoundManager); nothing is read from audio files.
//
// PlayGameSound reads "SoundOn" (default 1) at the moment of the call and plays only when it is
// exactly 1, as the haptics do with theirs, so callers never test the switch themselves.
#include <cstdint>

namespace gf::engine {
class Engine;
}

namespace gf::game {

inline constexpr const char* kSoundOnKey = "SoundOn";

enum class GameSound : int32_t {
  ShotGunShot,  // one per volley, however many bullets it holds
  HammerShotShot,
  Mp7Shot,  // one per bullet of the burst
  DeagleShot,
  GateChime,  // a bullet multiplied by a gate
  GlassBreak,
  WallDebris,  // pieces of a wall, floor, pillar (any solid part but glass) knocked loose
  EnemyHit,
  EnemyDeath,
  WinStinger,
  LoseStinger,
  Count,
};

// The sound's name in the audio service, the records and the dump ("GateChime").
const char* GameSoundName(GameSound sound);

// Adds every sound to the engine's audio service (when there is one).
void AddGameSounds(engine::Engine& engine);

bool SoundOn(engine::Engine& engine);
void PlayGameSound(engine::Engine& engine, GameSound sound);

}  // namespace gf::game
