/*
 * Collects the engine's current state into one JSON document and writes it out as text.
 * MakeStateDump takes the clock values, the active scene, its objects through DumpObjects and the
 * log, then calls each registered section with the engine. Sections run while the dump is being
 * made, so they report the state of that moment.
 */
#include "engine/data/state_dump.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/layer_table.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/value_writer.h"

namespace gf::engine {

using nlohmann::json;

// A replaced section keeps its place in the list; a new name goes to the end.
void DumpSections::Add(std::string name, Section section) {
  for (auto& [n, s] : sections_)
    if (n == name) {
      s = std::move(section);
      return;
    }
  sections_.emplace_back(std::move(name), std::move(section));
}

// + 0.f turns -0 into 0, which reads better in a dump.
static json Triple(const glm::vec3& v) {
  return json::array({v.x + 0.f, v.y + 0.f, v.z + 0.f});
}

json DumpObjects(const Scene& scene) {
  // Without an engine or a layer table the objects are still listed, just with no "layerName".
  const LayerTable* layers = scene.hasEngine() ? scene.engine().services().Get<LayerTable>() : nullptr;
  json objects = json::array();
  scene.ForEachObject([&](SceneObject& o) {
    json comps = json::array();
    for (const auto& c : o.components()) {
      // A destroyed component can still be in the object's list; the dump leaves it out.
      if (c->isDestroyed()) continue;
      comps.push_back(
          {{"type", c->Type().name}, {"enabled", c->enabled()}, {"fields", WriteComponentFields(*c)}});
    }
    json entry = {{"path", o.Path()},
                  {"active", o.IsActive()},
                  {"activeInTree", o.IsActiveInTree()},
                  {"layer", o.layer()},
                  {"position", Triple(o.transform().position())},
                  {"rotation", Triple(o.transform().eulerDegrees())},
                  {"components", std::move(comps)}};
    // An unnamed layer is shown by its number alone.
    if (layers && !layers->LayerToName(o.layer()).empty())
      entry["layerName"] = layers->LayerToName(o.layer());
    objects.push_back(std::move(entry));
  });
  return objects;
}

json MakeStateDump(Engine& engine) {
  json dump;
  dump["frame"] = engine.time().framesDone;
  dump["time"] = engine.time().elapsed;
  dump["timeScale"] = engine.time().timeScale;
  const Scene* scene = engine.activeScene();
  // Index -1 with a null name marks a dump made while no scene is active.
  dump["scene"] = scene ? json{{"index", scene->buildIndex()}, {"name", scene->name()}}
                        : json{{"index", -1}, {"name", nullptr}};
  dump["objects"] = scene ? DumpObjects(*scene) : json::array();
  dump["log"] = engine.log().lines();
  // Sections are stored last under their own name, so one called "log" would replace the built-in
  // entry.
  if (const DumpSections* sections = engine.services().Get<DumpSections>())
    for (const auto& [name, section] : sections->all()) dump[name] = section(engine);
  return dump;
}

bool WriteStateDump(Engine& engine, const std::string& filePath, std::string& error) {
  std::ofstream out(filePath, std::ios::trunc);
  if (!out) {
    error = "dump: cannot write '" + filePath + "'";
    return false;
  }
  out << MakeStateDump(engine).dump(1) << "\n";
  if (!out) {
    error = "dump: writing '" + filePath + "' failed";
    return false;
  }
  return true;
}

std::string PeriodicDumpPath(const std::string& dumpPath, int64_t frame) {
  // The name must be longer than the suffix, so a file called just ".json" becomes ".json.60" at
  // frame 60.
  const std::string suffix = ".json";
  if (dumpPath.size() > suffix.size() &&
      dumpPath.compare(dumpPath.size() - suffix.size(), suffix.size(), suffix) == 0)
    return dumpPath.substr(0, dumpPath.size() - suffix.size()) + "." + std::to_string(frame) + suffix;
  return dumpPath + "." + std::to_string(frame);
}

}  // namespace gf::engine
