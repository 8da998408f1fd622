#pragma once
// Turns the object nodes of a scene or template file into scene objects, in two passes that can
// be spread over frames: first every object and component is made (templates copied in), then
// every field is set, so references may point at any object of the file, before or after them.
//
// Object node keys: name, active, layer, position, rotation, scale, components, children.
// A template instance has "template" and may add: name, active, layer, position, rotation, scale
// (of the copy's root), overrides, components, children.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/data/value_reader.h"

namespace gf::engine {

class Component;
class Engine;
class LayerTable;
class Scene;
class SceneObject;

class ObjectTreeBuilder {
 public:
  // Objects one file may make, counting every copy a template instance makes (docs/scene-format.md).
  static constexpr size_t kMaxObjects = 250'000;

  // `relativeToFirstRoot`: reference paths start at the first object built (template files).
  ObjectTreeBuilder(Engine* engine, Scene& target, std::string file, bool relativeToFirstRoot);

  // Queues a node (kept by pointer: the JSON must outlive the builder).
  void AddNode(const nlohmann::json& node, std::string jsonPath, SceneObject* parent);

  // Does up to `budget` objects' worth of work. Returns true when everything is built or an error
  // stopped it (then `error` is set).
  bool Step(size_t budget, std::string& error);
  // 0..1 over both passes.
  float progress() const;
  SceneObject* firstObject() const { return first_; }

  // Number of object nodes below and including these (a template instance counts once).
  static size_t CountNodes(const nlohmann::json& nodes);

 private:
  // Where a node sits in the file, without keeping its JSON path: the made object above it (an
  // index into fills_, or kRoot with an index into rootPaths_) and its place among the children.
  // A path is spelled out only when it is needed, so memory stays linear in the number of objects.
  static constexpr size_t kRoot = SIZE_MAX;
  struct Place {
    size_t parentTask;
    size_t index;
  };
  struct PendingNode {
    const nlohmann::json* node;
    SceneObject* parent;
    Place place;
  };
  struct FillTask {
    SceneObject* object;
    const nlohmann::json* node;
    Place place;
    std::vector<Component*> components;  // by index of the node's "components"
    bool isInstance;
  };

  std::string PathOf(Place place) const;
  bool MakeObject(const PendingNode& p, std::string& error);
  bool FillObject(const FillTask& t, std::string& error);
  bool ApplyPlacement(SceneObject& o, const nlohmann::json& node, const std::string& path, bool withName,
                      std::string& error);
  bool ApplyOverrides(SceneObject& instanceRoot, const nlohmann::json& overrides, const std::string& path,
                      std::string& error);
  bool MakeComponents(SceneObject& o, const nlohmann::json& node, const std::string& path,
                      std::vector<Component*>& out, std::string& error);
  bool Fail(const std::string& path, const std::string& what, std::string& error) const;

  Engine* engine_;
  Scene& target_;
  ReadContext ctx_;
  const LayerTable* layers_;
  bool relativeToFirstRoot_;
  SceneObject* first_ = nullptr;
  std::vector<std::string> rootPaths_;
  std::vector<PendingNode> roots_;  // added nodes, made in order from nextRoot_
  size_t nextRoot_ = 0;
  std::vector<PendingNode> stack_;  // children still to make; the next one is at the back
  std::vector<FillTask> fills_;
  size_t filled_ = 0;
  size_t total_ = 0;
  size_t made_ = 0;
  size_t objectsMade_ = 0;  // with every object of the template copies
};

}  // namespace gf::engine
