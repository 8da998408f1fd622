/*
 * Loads scenes by build index, either at once or through a routine that holds for 1.5 s and then
 * follows an asynchronous load. OnStart chooses by sceneType: the logo scene goes on to the
 * loading scene and the loading scene to a level, while game and store scenes wait for a caller.
 * The stored counter links the scenes: SetNextLevel raises it and LevelSceneIndex turns it into a
 * scene. After a win SetNextLevel therefore has to run before LoadNextLevel, or the finished level
 * is selected again.
 */
#include "game/flow/scene_system.h"

#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/singleton.h"
#include "game/flow/flow_services.h"
#include "game/flow/level_progression.h"
#include "game/flow/sdk_manager.h"
#include "game/flow/store_transition_screens.h"

namespace gf::game {

namespace {
constexpr float kSceneHoldSeconds = 1.5f;  // logo and loading screens, and the curtains closing
}

engine::Ref<SceneSystem> SceneSystem::instance;

void SceneSystem::Reflect(engine::TypeBuilder<SceneSystem>& t) {
  t.Field("sceneType", &SceneSystem::sceneType);
  t.Field("loadingProgress", &SceneSystem::loadingProgress, engine::kHidden);
  t.Method("RestartGame", &SceneSystem::RestartGame);
  t.Method("LoadNextLevel", &SceneSystem::LoadNextLevel);
  t.Method("SetNextLevel", &SceneSystem::SetNextLevel);
}

void SceneSystem::OnCreate() {
  engine::ClaimInstance(instance, this);
}

void SceneSystem::OnStart() {
  switch (sceneType) {
    case SceneTypes::Logo:
      StartRoutine(StartLoadingScreen());
      break;
    case SceneTypes::Loading:
      StartRoutine(LoadGameSceneAsync());
      break;
    case SceneTypes::Game:
    case SceneTypes::Store:
      break;
  }
}

engine::Routine SceneSystem::StartLoadingScreen() {
  co_await engine::Wait(kSceneHoldSeconds);
  engine().scenes().LoadScene(kLoadingSceneIndex);
}

engine::Routine SceneSystem::LoadGameSceneAsync() {
  co_await engine::Wait(kSceneHoldSeconds);
  const int sceneCount = engine().scenes().sceneCountInBuild();
  const auto index = LevelSceneIndex(ReadLevelToLoad(engine()), sceneCount);
  if (!index) {
    engine().log().Write("scene: the build holds no level scene (" + std::to_string(sceneCount) +
                         " scenes; levels start at index 3)");
    co_return;
  }
  co_await TrackProgress(engine().scenes().LoadSceneAsync(*index));
}

engine::Routine SceneSystem::LoadStoreSceneAsync() {
  if (auto* screens = engine().services().Get<StoreTransitionScreens>()) {
    // Started beside this routine rather than awaited, so the panel's closing, the curtains and
    // the hold below overlap in time.
    StartRoutine(screens->DisableUnlockItemParent());
    screens->CloseCurtains();
  }
  co_await engine::Wait(kSceneHoldSeconds);
  co_await TrackProgress(engine().scenes().LoadSceneAsync(kStoreSceneIndex));
}

// The pointer is taken by value, so the suspended routine keeps its own share of the load and can
// read it again each frame.
engine::Routine SceneSystem::TrackProgress(std::shared_ptr<engine::AsyncSceneLoad> load) {
  // The scene replacement ends this routine; a failed load (already logged) ends it here.
  while (load->progress < 1.f && !load->failed) {
    loadingProgress = load->progress;
    co_await engine::EndOfFrame();
  }
  // The loop ends before it copies the final value, so this line is what brings loadingProgress to
  // 1 on completion.
  loadingProgress = load->progress;
}

void SceneSystem::RestartGame() {
  // A restart leaves the counter alone, so the Fail event and the reloaded level's Start event
  // carry the same level name.
  if (SDKManager* sdk = SDKManager::instance.get()) sdk->FailSDKManager();
  engine().scenes().LoadScene(scene().buildIndex());
}

void SceneSystem::LoadNextLevel() {
  const int sceneCount = engine().scenes().sceneCountInBuild();
  const auto index = LevelSceneIndex(ReadLevelToLoad(engine()), sceneCount);
  if (!index) {
    engine().log().Write("scene: the build holds no level scene (" + std::to_string(sceneCount) + " scenes)");
    return;
  }
  engine().scenes().LoadScene(*index);
}

void SceneSystem::SetNextLevel() {
  // Has to come before the write, because the Complete event is named from the stored counter: a
  // counter of 6 reports Level_007, but once raised to 7 it would report Level_008.
  if (SDKManager* sdk = SDKManager::instance.get()) sdk->WinSDKManager();
  const int32_t current = ReadLevelToLoad(engine());
  // The counter never wraps to negative, even after two billion levels.
  const int32_t next = current == std::numeric_limits<int32_t>::max() ? current : current + 1;
  WriteSetting(engine(), kLevelToLoadKey, next);
}

}  // namespace gf::game
