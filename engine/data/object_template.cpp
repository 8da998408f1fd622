/*
 * Reads a template file into a holder scene of its own and wraps both in an ObjectTemplate. Nested
 * templates can lead back into LoadObjectTemplate, so a chain of the paths now being read is kept
 * to detect cycles.
 */
#include "engine/data/object_template.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/data/json_file.h"
#include "engine/data/object_tree_builder.h"

namespace gf::engine {

// The root pointer refers into the holder scene, so it is valid only as long as this template
// lives.
ObjectTemplate::ObjectTemplate(std::string path, std::unique_ptr<Scene> holder, SceneObject* root)
    : path_(std::move(path)), holder_(std::move(holder)), root_(root) {}

// Defined here because Scene is only forward declared in the header, and unique_ptr needs the full
// type to delete it.
ObjectTemplate::~ObjectTemplate() = default;

namespace {

// Templates being read right now, outermost first: a path met again is a template that includes
// itself. Loading runs on the main thread only.
std::vector<std::string>& LoadingChain() {
  static std::vector<std::string> chain;
  return chain;
}

// Ties the chain entry to a scope, so every early return in the loader removes it again.
struct ChainEntry {
  explicit ChainEntry(const std::string& path) { LoadingChain().push_back(path); }
  ~ChainEntry() { LoadingChain().pop_back(); }
};

const char* const kTemplateMembers[] = {"object", nullptr};

}  // namespace

std::shared_ptr<ObjectTemplate> LoadObjectTemplate(Engine& engine, const std::string& path,
                                                   std::string& error) {
  auto& chain = LoadingChain();
  // Checked before this path is pushed, or it would find itself. With a chain of x, a, b, loading
  // a again reports "a -> b -> a"; x is not part of the cycle.
  if (std::find(chain.begin(), chain.end(), path) != chain.end()) {
    std::string cycle;
    for (auto it = std::find(chain.begin(), chain.end(), path); it != chain.end(); ++it)
      cycle += *it + " -> ";
    error = path + ": the template includes itself (" + cycle + path + ")";
    return nullptr;
  }
  ChainEntry entry(path);

  nlohmann::json doc;
  if (!ReadJsonFile(engine.assets().Resolve(path), path, doc, error)) return nullptr;
  if (!doc.is_object() || !doc.contains("object")) {
    error = path + ": a template file is {\"object\": {...}} with one root object";
    return nullptr;
  }
  if (!CheckMembers(doc, kTemplateMembers, path, "", "a template file", error)) return nullptr;

  auto holder = std::make_unique<Scene>(&engine, "template " + path);
  ObjectTreeBuilder builder(&engine, *holder, path, /*relativeToFirstRoot=*/true);
  builder.AddNode(doc["object"], "object", nullptr);
  // The unlimited budget finishes the tree in one call. Step returns true on failure as well, so
  // the error text decides, and it must be empty on entry. The builder points into doc, which
  // therefore has to outlive this call.
  builder.Step(std::numeric_limits<size_t>::max(), error);
  if (!error.empty()) return nullptr;
  SceneObject* root = builder.firstObject();
  return std::make_shared<ObjectTemplate>(path, std::move(holder), root);
}

}  // namespace gf::engine
