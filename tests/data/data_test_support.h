#pragma once
// An engine with the data module installed and the test types registered, reading tests/scenes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/data/data_module.h"
#include "tests/data/test_types.h"

namespace gf::engine::testing {

inline std::string ScenesDir() {
  return std::string(GF_TEST_DIR) + "/scenes";
}

struct DataEngine {
  Engine engine{EngineConfig{.seed = 3, .assetRoot = ScenesDir(), .echoLog = false}};

  DataEngine() {
    RegisterTestTypes();
    std::string error;
    EXPECT_TRUE(InstallDataModule(engine, error)) << error;
  }
  // Loads a scene file under tests/scenes and starts it; nullptr (and the logged line) on failure.
  Scene* Load(const std::string& path) {
    if (!engine.scenes().LoadScenePathNow(path)) return nullptr;
    return engine.activeScene();
  }
  std::string LastLog() { return engine.log().lines().empty() ? "" : engine.log().lines().back(); }
};

template <class T>
T* ComponentAt(Scene& scene, const std::string& path) {
  SceneObject* o = scene.FindPath(path);
  return o ? o->Find<T>() : nullptr;
}

}  // namespace gf::engine::testing
