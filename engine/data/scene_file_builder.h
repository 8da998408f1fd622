#pragma once
// The scene loader behind SceneManager: reads a scene file {"name"?: ..., "objects": [...]} and
// builds it a slice per Step, so an asynchronous load shows progress over several frames.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/scene_manager.h"

namespace gf::engine {

class ObjectTreeBuilder;

class SceneFileBuilder : public SceneBuilder {
 public:
  // Objects made or filled per Step (each object counts twice: made, then its fields set).
  static constexpr size_t kObjectsPerSlice = 500;

  SceneFileBuilder(Engine& engine, SceneEntry entry, int buildIndex);
  ~SceneFileBuilder() override;

  float Step(std::string& error) override;
  std::unique_ptr<Scene> TakeScene() override;

 private:
  bool Open(std::string& error);

  Engine& engine_;
  SceneEntry entry_;
  int buildIndex_;
  std::unique_ptr<nlohmann::json> doc_;  // the file, read at the first Step
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<ObjectTreeBuilder> tree_;
  bool done_ = false;
};

}  // namespace gf::engine
