#pragma once
// The state dump: one JSON document with the frame, the time, the running scene, every object
// (path, active flags, layer, world position and Euler rotation) with every component (type,
// enabled flag, every reflected field, hidden ones included), the log lines, and the sections
// other modules add (settings, haptics, analytics, social calls).
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

namespace gf::engine {

class Engine;
class Scene;

// Extra top-level sections of the dump, added by the modules that own the state. Found in
// engine.services() (the data module provides it).
class DumpSections {
 public:
  using Section = std::function<nlohmann::json(Engine&)>;
  // A second section of the same name replaces the first.
  void Add(std::string name, Section section);
  const std::vector<std::pair<std::string, Section>>& all() const { return sections_; }

 private:
  std::vector<std::pair<std::string, Section>> sections_;
};

// The objects of a scene, parents before children, as the dump lists them.
nlohmann::json DumpObjects(const Scene& scene);
nlohmann::json MakeStateDump(Engine& engine);
bool WriteStateDump(Engine& engine, const std::string& filePath, std::string& error);

// "state.json" at frame 60 -> "state.60.json" (a name without ".json" gets ".60" appended).
std::string PeriodicDumpPath(const std::string& dumpPath, int64_t frame);

}  // namespace gf::engine
