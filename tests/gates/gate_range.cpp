/*
 * Turns a test's gate definition into a running scene. The constructor edits a copy of the base
 * scene, writes it to a temporary file and starts a RangeRun from that path. Gate, Fire and
 * EntryLines then work on live state: the scene tree, the shared ObjectPool instance and the
 * engine's log. The destructor ends the run before it deletes the file.
 */
#include "tests/gates/gate_range.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "game/player/object_pool.h"

namespace gf::game::testing {

namespace {

nlohmann::json Vec(glm::vec3 v) {
  return nlohmann::json::array({v.x, v.y, v.z});
}

std::string WriteScene(const GateRangeDef& def) {
  std::ifstream in(std::filesystem::path(GF_SOURCE_DIR) / "tests/scenes/gates/gate_range.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  for (nlohmann::json& o : scene["objects"]) {
    if (o["name"] == "MovementBase") o["rotation"] = nlohmann::json::array({0.f, def.baseYawDegrees, 0.f});
    if (o["name"] == "ObjectPool") {
      o["components"][0]["willGrow"] = def.willGrow;
      o["components"][0]["pooledAmount"] = def.pooledAmount;
    }
    if (o["name"] != "Gates") continue;
    // Without its components the "Gates" object numbers nothing, and the gates all keep gateID 0.
    if (!def.numbered) o["components"] = nlohmann::json::array();
    for (const GateSpec& g : def.gates)
      o["children"].push_back({{"template", "templates/gate.json"},
                               {"name", g.name},
                               {"position", Vec(g.position)},
                               {"overrides", {{"", {{"components", {{"MultiplierObject", g.fields}}}}}}}});
  }
  // The process id separates test programs running side by side, the counter separates ranges
  // within one program.
  static int counter = 0;
  const auto path = std::filesystem::temp_directory_path() /
                    ("gf_gate_range_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".json");
  // The unnamed stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path) << scene.dump(1);
  return path.string();
}

}  // namespace

GateRange::GateRange(GateRangeDef def) : scenePath_(WriteScene(def)) {
  run_ = std::make_unique<RangeRun>(RangeRunDef{.scene = scenePath_, .gunIndex = 0, .script = {}});
}

GateRange::~GateRange() {
  run_.reset();
  std::filesystem::remove(scenePath_);
}

MultiplierObject* GateRange::Gate(const std::string& name) const {
  return run_->Get<MultiplierObject>("/Gates/" + name);
}

Bullet* GateRange::Fire(ObjectTypes kind, glm::vec3 from, glm::vec3 velocity) {
  engine::SceneObject* object = ObjectPool::instance->GetPooledObject(kind);
  // A pool that may not grow can run out, so callers must expect null.
  if (!object) return nullptr;
  Bullet* bullet = object->Find<Bullet>();
  bullet->ResetBullet(from, velocity);
  bullet->rb->SetVelocity(velocity);
  return bullet;
}

int GateRange::EntryLines() const {
  int n = 0;
  for (const std::string& line : run_->engine.log().lines()) n += line == "aa" ? 1 : 0;
  return n;
}

}  // namespace gf::game::testing
