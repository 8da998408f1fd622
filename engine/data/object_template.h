#pragma once
// A template asset (kind "template"): an object tree read once from a template file into a holder
// scene that never runs. Its root object is the prototype that copies are made from; game code may
// change the prototype (swap a material) and every later copy sees the change.
#include <memory>
#include <string>

namespace gf::engine {

class Engine;
class Scene;
class SceneObject;

class ObjectTemplate {
 public:
  static constexpr const char* kAssetKind = "template";

  ObjectTemplate(std::string path, std::unique_ptr<Scene> holder, SceneObject* root);
  ~ObjectTemplate();

  const std::string& path() const { return path_; }
  SceneObject& root() const { return *root_; }
  const Scene& holder() const { return *holder_; }

 private:
  std::string path_;
  std::unique_ptr<Scene> holder_;  // stays Building: its components never get hooks
  SceneObject* root_;
};

// Reads a template file (asset path) into a new holder scene. Templates inside it are loaded
// through the engine's asset library (once each); a template that includes itself, directly or
// through others, is an error naming the chain.
std::shared_ptr<ObjectTemplate> LoadObjectTemplate(Engine& engine, const std::string& path,
                                                   std::string& error);

}  // namespace gf::engine
