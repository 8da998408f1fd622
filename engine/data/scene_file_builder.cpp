/*
 * Loads a scene in slices. The first Step reads and checks the JSON and queues its object nodes;
 * later Steps let the tree builder make and fill objects until it reports the end, and TakeScene
 * then hands the scene over. The tree builder points into both the JSON document and the scene, so
 * both must stay alive while it works.
 */
#include "engine/data/scene_file_builder.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/data/json_file.h"
#include "engine/data/object_tree_builder.h"
#include "engine/data/value_reader.h"

namespace gf::engine {

namespace {
const char* const kSceneMembers[] = {"name", "objects", nullptr};
}

SceneFileBuilder::SceneFileBuilder(Engine& engine, SceneEntry entry, int buildIndex)
    : engine_(engine),
      entry_(std::move(entry)),
      buildIndex_(buildIndex),
      doc_(std::make_unique<nlohmann::json>()) {}

SceneFileBuilder::~SceneFileBuilder() = default;

bool SceneFileBuilder::Open(std::string& error) {
  const std::string& file = entry_.path;
  if (!ReadJsonFile(engine_.assets().Resolve(file), file, *doc_, error)) return false;
  if (!doc_->is_object()) {
    error = file + ": a scene file is {\"objects\": [...]}, found " + DescribeJson(*doc_);
    return false;
  }
  if (!CheckMembers(*doc_, kSceneMembers, file, "", "a scene file", error)) return false;
  auto objects = doc_->find("objects");
  if (objects == doc_->end() || !objects->is_array()) {
    error = file + ": objects: expected an array of objects" +
            (objects == doc_->end() ? std::string(", found none") : ", found " + DescribeJson(*objects));
    return false;
  }
  // The file's stem is the default name: "scenes/level_1.json" gives "level_1".
  std::string name = std::filesystem::path(file).stem().string();
  if (auto n = doc_->find("name"); n != doc_->end()) {
    if (!n->is_string()) {
      error = file + ": name: expected a string, found " + DescribeJson(*n);
      return false;
    }
    name = n->get<std::string>();
  }
  scene_ = std::make_unique<Scene>(&engine_, std::move(name), buildIndex_);
  tree_ = std::make_unique<ObjectTreeBuilder>(&engine_, *scene_, file, /*relativeToFirstRoot=*/false);
  for (size_t i = 0; i < objects->size(); ++i)
    tree_->AddNode((*objects)[i], JsonPathIndex("objects", i), nullptr);
  return true;
}

float SceneFileBuilder::Step(std::string& error) {
  // TakeScene drops the tree, so without this test a later Step would read the file again.
  if (done_) return 1.f;
  if (!tree_) {
    if (!Open(error)) return 0.f;
    return 0.05f;  // reading the file is the first slice
  }
  // An error also makes the tree builder return true, so error is tested before done_ counts as
  // success.
  done_ = tree_->Step(kObjectsPerSlice, error);
  if (!error.empty()) return 0.f;
  // With the tree half built this gives 0.05 + 0.95 * 0.5 = 0.525.
  return done_ ? 1.f : 0.05f + 0.95f * tree_->progress();
}

std::unique_ptr<Scene> SceneFileBuilder::TakeScene() {
  tree_.reset();
  return std::move(scene_);
}

}  // namespace gf::engine
