#pragma once
// An engine with a tween system and a running empty scene, stepped in binary-exact frames so
// sample times land exactly on frame boundaries.
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"

namespace gf::engine::testing {

struct TweenScene {
  static constexpr float kFrame = 0.125f;

  Engine engine{EngineConfig{.seed = 3, .assetRoot = "", .echoLog = false}};
  TweenSystem* tweens = engine.AddSystem(std::make_unique<TweenSystem>());
  Scene* scene = nullptr;

  TweenScene() {
    engine.scenes().ReplaceWith(std::make_unique<Scene>(&engine, "tween-test"));
    scene = engine.activeScene();
  }
  SceneObject* Make(const char* name) { return scene->CreateObject(name); }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }
};

}  // namespace gf::engine::testing
