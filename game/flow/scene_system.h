#pragma once
// Moves the game from one scene to the next: logo -> loading -> the level for the stored counter,
// restarts, the next level and the way into the store.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_manager.h"
#include "game/flow/scene_types.h"

namespace gf::game {

class SceneSystem : public engine::Component {
  GF_COMPONENT(SceneSystem)
 public:
  static engine::Ref<SceneSystem> instance;

  SceneTypes sceneType = SceneTypes::Game;
  float loadingProgress = 0.f;  // latest progress (0..1) of the load this scene system runs

  // Timed routines. LoadStoreSceneAsync is run by its caller on the caller's own component.
  engine::Routine StartLoadingScreen();
  engine::Routine LoadGameSceneAsync();
  engine::Routine LoadStoreSceneAsync();

  // Reports the failed level, then reloads this scene by its own build index.
  void RestartGame();
  // Loads the level scene for the stored counter; the counter is left as it is.
  void LoadNextLevel();
  // Reports the completed level, then raises the stored counter by one. Loads nothing.
  void SetNextLevel();

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  // Copies the progress of `load` into loadingProgress each frame until it completes or fails.
  engine::Routine TrackProgress(std::shared_ptr<engine::AsyncSceneLoad> load);
};

}  // namespace gf::game
