#pragma once
// A guard on a box platform (layer 11) in front of the player, run through the program's set-up
// (tests/scenes/enemies/enemy_range.json): the live enemy, player and pool for the scenarios.
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "game/enemies/enemy.h"
#include "game/player/player_controller.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {

inline std::string EnemyScene(const std::string& name) {
  return std::string(GF_TEST_DIR) + "/scenes/enemies/" + name;
}

struct EnemyRange {
  // A scene file of tests/scenes/enemies, or a build index ("3": level 1).
  explicit EnemyRange(std::string scene = "enemy_range.json", std::vector<std::string> script = {});

  GameRun run;
  engine::Scene& scene() { return *run.engine().activeScene(); }
  engine::SceneObject& Object(const std::string& path);
  Enemy& enemy(const std::string& path = "/Enemies/Guard");
  PlayerController& player();

  // Play starts as the first press starts it (without the press's shot).
  void StartPlay();
  void Frames(int n) { run.Frames(n); }
  // Frames until `done` holds (checked after each frame); the frames run, or -1 after `limit`.
  template <class Done>
  int FramesUntil(Done done, int limit = 600) {
    for (int i = 1; i <= limit; ++i) {
      run.Frames(1);
      if (done()) return i;
    }
    return -1;
  }

  // Enemy bullets in flight (active copies under the pool's enemy bullet parent).
  int EnemyBulletsOut();
  // A static wall across the line between the guard and the player, on the named layer.
  engine::SceneObject* Wall(const std::string& layer = "World", bool trigger = false, float width = 4.f);
  float YawOf(const engine::SceneObject& o);
};

}  // namespace gf::game::testing
