/*
 * Runs a scene file through the program's own set-up, one frame at a time. The constructor writes
 * the settings and any input script into a private folder, then sets up the engine from them; a
 * failure leaves ok() false, so tests check that before stepping frames or reading live objects.
 * The destructor unloads the scene, clears the shared event lists and deletes the folder.
 */
#include "tests/player/range_run.h"

#include <unistd.h>

#include <cassert>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/data/state_dump.h"
#include "engine/services/settings_store.h"
#include "game/flow/event_manager.h"
#include "game/gatefire_setup.h"
#include "game/player/object_pool.h"
#include "game/ui/store_keys.h"

namespace gf::game::testing {

namespace {

std::filesystem::path FreshFolder() {
  static int counter = 0;
  auto folder = std::filesystem::temp_directory_path() /
                ("gf_range_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

RangeRun::RangeRun(RangeRunDef def)
    : engine(engine::EngineConfig{.seed = 7, .assetRoot = GF_ASSET_DIR, .echoLog = false}),
      def_(std::move(def)),
      folder_(FreshFolder()) {
  engine::AppOptions options;
  options.headless = true;
  options.scene = (std::filesystem::path(GF_SOURCE_DIR) / def_.scene).string();
  options.settingsPath = (folder_ / "settings.db").string();
  options.dt = def_.dt;
  {
    // The block closes this store, so the gun index is written before set-up opens the same file.
    engine::SettingsStore settings(engine::SettingsStoreDef{.path = options.settingsPath});
    settings.SetInt(kGunToEquipKey, def_.gunIndex);
  }
  if (!def_.script.empty()) {
    options.inputScript = (folder_ / "input.txt").string();
    // The temporary stream closes at the end of the statement, so the script is complete on disk
    // before set-up reads it.
    std::ofstream(options.inputScript) << def_.script;
  }
  engine::AppHooks hooks;
  hooks.setUp = [this](engine::Engine& e, const engine::AppOptions&) {
    SetUpGatefire(e);
    if (def_.beforeLoad) def_.beforeLoad(e);
  };
  ok_ = engine::SetUpEngine(engine, options, hooks, error_);
  // When set-up fails without a message, the last log line is reported instead.
  if (!ok_ && error_.empty() && !engine.log().lines().empty()) error_ = engine.log().lines().back();
}

RangeRun::~RangeRun() {
  // Unload while the engine is whole, so disable hooks leave the static event lists empty.
  engine.scenes().ReplaceWith(std::make_unique<engine::Scene>(&engine, "empty"));
  EventManager::ClearAll();
  std::filesystem::remove_all(folder_);
}

void RangeRun::Frames(int n) {
  // Script frames count from 0: Frames(8) runs frames 0 to 7, so an action at frame 8 needs one
  // more.
  for (int i = 0; i < n; ++i, ++framesRun_) engine.RunFrame(def_.dt);
}

engine::SceneObject* RangeRun::Find(const std::string& path) const {
  engine::SceneObject* o = scene().FindPath(path);
  assert(o && "RangeRun::Find: no such object in the scene; check the scene file's names");
  return o;
}

// Without a pool the list is empty, just as when no copy of the kind has been made yet.
std::vector<engine::SceneObject*> RangeRun::Copies(ObjectTypes type) const {
  std::vector<engine::SceneObject*> out;
  ObjectPool* pool = ObjectPool::instance.get();
  if (!pool) return out;
  for (const PooledObjectInfo& entry : pool->pooledObjectInfoList)
    if (entry.objectType == type) {
      for (const auto& copy : entry.pooledList)
        if (copy) out.push_back(copy.get());
      break;  // requests only ever use the first entry of a kind
    }
  return out;
}

std::vector<engine::SceneObject*> RangeRun::InUse(ObjectTypes type) const {
  std::vector<engine::SceneObject*> out;
  for (engine::SceneObject* copy : Copies(type))
    if (copy->IsActiveInTree()) out.push_back(copy);
  return out;
}

nlohmann::json RangeRun::Dump() {
  return engine::MakeStateDump(engine);
}

}  // namespace gf::game::testing
