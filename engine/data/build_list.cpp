/*
 * Turns the build list file into scene entries, kept in file order, and hands them to the scene
 * manager. ReadBuildList checks the document's shape, then its member names, then each entry, and
 * stops at the first problem with a message in error.
 */
#include "engine/data/build_list.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/data/json_file.h"
#include "engine/data/value_reader.h"

namespace gf::engine {

bool ReadBuildList(Engine& engine, const std::string& path, std::vector<SceneEntry>& out,
                   std::string& error) {
  nlohmann::json doc;
  if (!ReadJsonFile(engine.assets().Resolve(path), path, doc, error)) return false;
  const char* const members[] = {"scenes", nullptr};
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    error = path + ": expected {\"scenes\": [\"scenes/logo.json\", ...]}";
    return false;
  }
  if (!CheckMembers(doc, members, path, "", "the build list", error)) return false;
  // Until here a failure leaves the caller's list as it was; a bad entry further down leaves the
  // entries read before it.
  out.clear();
  const auto& scenes = doc["scenes"];
  for (size_t i = 0; i < scenes.size(); ++i) {
    if (!scenes[i].is_string() || scenes[i].get<std::string>().empty()) {
      error = path + ": " + JsonPathIndex("scenes", i) + ": expected a scene file path, found " +
              DescribeJson(scenes[i]);
      return false;
    }
    const std::string scenePath = scenes[i].get<std::string>();
    // "scenes/logo.json" gets the name "logo"; folders are dropped, so files of the same name in
    // two folders share it.
    out.push_back({std::filesystem::path(scenePath).stem().string(), scenePath});
  }
  return true;
}

bool LoadBuildList(Engine& engine, const std::string& path, std::string& error) {
  // Read into a local list first, so a failed read leaves the engine's build list unchanged.
  std::vector<SceneEntry> entries;
  if (!ReadBuildList(engine, path, entries, error)) return false;
  engine.scenes().SetBuildList(std::move(entries));
  return true;
}

}  // namespace gf::engine
