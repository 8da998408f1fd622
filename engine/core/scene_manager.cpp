/*
 * Turns load requests into a running scene in three stages: a request wraps a builder in a
 * Pending, the builder is stepped until it yields a Scene, and Activate swaps that scene in.
 * Synchronous and asynchronous requests wait in separate slots, so one of each can be outstanding.
 * StepAsync only builds; EndOfFrame does the swapping for both slots, while the Now variants and
 * ReplaceWith swap inside the call.
 */
#include "engine/core/scene_manager.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace gf::engine {

SceneManager::~SceneManager() {
  UnloadActive();
}

// -1 means either that no scene is active or that the active one came from outside the build list.
int SceneManager::activeBuildIndex() const {
  return active_ ? active_->buildIndex() : -1;
}

std::unique_ptr<SceneManager::Pending> SceneManager::MakePending(const SceneEntry& entry, int buildIndex) {
  if (!factory_) {
    engine_.log().Write("scene: no scene loader is set up; cannot load '" + entry.path + "'");
    return nullptr;
  }
  auto p = std::make_unique<Pending>();
  p->builder = factory_(engine_, entry, buildIndex);
  p->status = std::make_shared<AsyncSceneLoad>();
  p->status->buildIndex = buildIndex;
  if (!p->builder) return nullptr;
  return p;
}

// Steps the builder to completion within this call. The error text is checked before the progress,
// so a step that reports both an error and 1 counts as failed.
bool SceneManager::BuildAll(Pending& p) {
  std::string error;
  for (;;) {
    const float progress = p.builder->Step(error);
    if (!error.empty()) {
      engine_.log().Write("scene: " + error);
      p.status->failed = true;
      return false;
    }
    // Steps returning 0.4 and then 1 publish 0.4 and then 0.99; callers write the final 1 after
    // activation.
    p.status->progress = progress < 1.f ? progress : 0.99f;
    if (progress >= 1.f) break;
  }
  p.built = p.builder->TakeScene();
  return p.built != nullptr;
}

bool SceneManager::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) {
    engine_.log().Write("scene: build index " + std::to_string(buildIndex) + " is outside the build (0.." +
                        std::to_string(sceneCountInBuild() - 1) + ")");
    return false;
  }
  // The newest request takes the slot; an earlier one still waiting there is dropped, even when
  // this one yields null.
  pendingSync_ = MakePending(build_[buildIndex], buildIndex);
  return pendingSync_ != nullptr;
}

bool SceneManager::LoadScenePath(const std::string& path) {
  pendingSync_ = MakePending({path, path}, -1);
  return pendingSync_ != nullptr;
}

std::shared_ptr<AsyncSceneLoad> SceneManager::LoadSceneAsync(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCountInBuild()) {
    engine_.log().Write("scene: build index " + std::to_string(buildIndex) + " is outside the build (0.." +
                        std::to_string(sceneCountInBuild() - 1) + ")");
    auto failed = std::make_shared<AsyncSceneLoad>();
    failed->failed = true;
    failed->buildIndex = buildIndex;
    return failed;
  }
  pendingAsync_ = MakePending(build_[buildIndex], buildIndex);
  if (!pendingAsync_) {
    auto failed = std::make_shared<AsyncSceneLoad>();
    failed->failed = true;
    return failed;
  }
  return pendingAsync_->status;
}

bool SceneManager::LoadSceneNow(int buildIndex) {
  if (!LoadScene(buildIndex)) return false;
  // Emptied before activation, so EndOfFrame does not build this request again and a load
  // requested by the new scene's start hooks keeps the slot.
  auto p = std::move(pendingSync_);
  if (!BuildAll(*p)) return false;
  Activate(std::move(p->built));
  p->status->progress = 1.f;
  p->status->isDone = true;
  return true;
}

bool SceneManager::LoadScenePathNow(const std::string& path) {
  if (!LoadScenePath(path)) return false;
  auto p = std::move(pendingSync_);
  if (!BuildAll(*p)) return false;
  Activate(std::move(p->built));
  return true;
}

void SceneManager::ReplaceWith(std::unique_ptr<Scene> scene) {
  Activate(std::move(scene));
}

void SceneManager::StepAsync() {
  // A built scene is not stepped again; it waits here for EndOfFrame.
  if (!pendingAsync_ || pendingAsync_->built) return;
  std::string error;
  const float progress = pendingAsync_->builder->Step(error);
  if (!error.empty()) {
    engine_.log().Write("scene: " + error);
    pendingAsync_->status->failed = true;
    pendingAsync_->status->isDone = true;
    pendingAsync_.reset();
    return;
  }
  // Progress reaches 1 only when the new scene has replaced the old one.
  pendingAsync_->status->progress = progress < 1.f ? progress : 0.99f;
  if (progress >= 1.f) pendingAsync_->built = pendingAsync_->builder->TakeScene();
}

void SceneManager::EndOfFrame() {
  // A synchronous load asked for during the frame wins over an asynchronous one in flight.
  if (pendingSync_) {
    auto p = std::move(pendingSync_);
    if (BuildAll(*p)) {
      // Dropped only once the synchronous build has succeeded, and before Activate, so an
      // asynchronous load begun by the new scene's hooks survives.
      pendingAsync_.reset();
      Activate(std::move(p->built));
    }
    return;
  }
  if (pendingAsync_ && pendingAsync_->built) {
    auto p = std::move(pendingAsync_);
    auto status = p->status;
    Activate(std::move(p->built));
    status->progress = 1.f;
    status->isDone = true;
  }
}

void SceneManager::UnloadActive() {
  if (!active_) return;
  // Listeners are told while the scene's objects still exist, and active_ still points to it while
  // its disable and destroy hooks run.
  engine_.NotifySceneUnloading(*active_);
  active_->Unload();
  active_.reset();
}

void SceneManager::Activate(std::unique_ptr<Scene> scene) {
  // The old scene goes first (its disable hooks run, its singletons read as gone), then the new one
  // starts.
  UnloadActive();
  // Set before Start so that creation and start hooks already see the new scene through
  // activeScene(). A null scene leaves none active.
  active_ = std::move(scene);
  if (active_) active_->Start();
}

}  // namespace gf::engine
