#pragma once
// Small helpers for engine tests: an engine with a fresh live scene, and a component that records
// its hooks in a shared journal.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine::testing {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> j;
  return j;
}

class HookRecorder : public Component {
  GF_COMPONENT(HookRecorder)
 public:
  std::string tag = "r";
  int updates = 0;

 protected:
  void OnCreate() override { Journal().push_back(tag + ".create"); }
  void OnActivate() override { Journal().push_back(tag + ".enable"); }
  void OnStart() override { Journal().push_back(tag + ".start"); }
  void OnFrame() override { ++updates; }
  void OnDeactivate() override { Journal().push_back(tag + ".disable"); }
  void OnDestroy() override { Journal().push_back(tag + ".destroy"); }
};

// An engine whose running scene is an empty one built in code.
struct LiveScene {
  Engine engine{EngineConfig{.seed = 7, .echoLog = false}};
  Scene* scene = nullptr;

  LiveScene() {
    Journal().clear();
    engine.scenes().ReplaceWith(std::make_unique<Scene>(&engine, "test"));
    scene = engine.activeScene();
  }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }
};

}  // namespace gf::engine::testing
