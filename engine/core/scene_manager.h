#pragma once
// The build list of scenes and the replacement of the running scene.
//
// Loads never replace the scene in the middle of a frame: a synchronous load is carried out at the
// end of the frame that asked for it; an asynchronous one builds the new scene a slice per frame
// (its progress goes from 0 to 1) and replaces the old one at the end of the frame it completes in.
// Several scenes exist in memory while one loads. A scene that fails to build is dropped with a
// log line and the running scene stays as it was.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene.h"

namespace gf::engine {

class Engine;
class Scene;

struct SceneEntry {
  std::string name;
  std::string path;  // under the asset folder, e.g. "scenes/level_1.json"
};

// Builds one scene in slices. Step returns the progress in [0, 1]; 1 means done.
class SceneBuilder {
 public:
  virtual ~SceneBuilder() = default;
  virtual float Step(std::string& error) = 0;
  virtual std::unique_ptr<Scene> TakeScene() = 0;
};
using SceneBuilderFactory =
    std::function<std::unique_ptr<SceneBuilder>(Engine& engine, const SceneEntry& entry, int buildIndex)>;

struct AsyncSceneLoad {
  float progress = 0.f;
  bool isDone = false;
  bool failed = false;
  int buildIndex = -1;
};

class SceneManager {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}
  ~SceneManager();

  void SetBuildList(std::vector<SceneEntry> scenes) { build_ = std::move(scenes); }
  const std::vector<SceneEntry>& buildList() const { return build_; }
  int sceneCountInBuild() const { return static_cast<int>(build_.size()); }
  void SetBuilderFactory(SceneBuilderFactory factory) { factory_ = std::move(factory); }

  Scene* activeScene() const { return active_.get(); }
  int activeBuildIndex() const;

  // Returns false (with a log line) for an index outside the build.
  bool LoadScene(int buildIndex);
  std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(int buildIndex);
  // A scene file outside the build list (tests and tools). Build index -1.
  bool LoadScenePath(const std::string& path);
  // Builds and starts a scene at once, outside the frame loop (start-up, tests).
  bool LoadSceneNow(int buildIndex);
  bool LoadScenePathNow(const std::string& path);
  // Puts a scene built by hand in place of the running one and starts it (tests).
  void ReplaceWith(std::unique_ptr<Scene> scene);

  // Called by the engine: advances an asynchronous load by one slice.
  void StepAsync();
  // Called by the engine at the end of each frame: carries out a finished or requested load.
  void EndOfFrame();
  bool loadPending() const { return pendingSync_ != nullptr || pendingAsync_ != nullptr; }
  void UnloadActive();

 private:
  struct Pending {
    std::unique_ptr<SceneBuilder> builder;
    std::shared_ptr<AsyncSceneLoad> status;
    std::unique_ptr<Scene> built;
  };
  std::unique_ptr<Pending> MakePending(const SceneEntry& entry, int buildIndex);
  bool BuildAll(Pending& p);
  void Activate(std::unique_ptr<Scene> scene);

  Engine& engine_;
  std::vector<SceneEntry> build_;
  SceneBuilderFactory factory_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Pending> pendingSync_;
  std::unique_ptr<Pending> pendingAsync_;
};

}  // namespace gf::engine
