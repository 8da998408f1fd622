#pragma once
// The game as the program sets it up (engine modules, the game's types, verbs and services, the
// build list and the first scene), run in process through the real frame loop on real scene files.
// Each run has its own settings folder, removed afterwards.
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace gf::game::testing {

struct GameRunDef {
  std::string scene = "0";  // build index or scene file
  std::string assetRoot = GF_ASSET_DIR;
  std::map<std::string, int32_t> storedSettings = {};  // written before the engine opens the file
  std::vector<std::string> script = {};                // input-script lines ("30 down 540 600")
  uint32_t seed = 7;
};

class GameRun {
 public:
  explicit GameRun(GameRunDef def = {});
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  engine::Engine& engine() { return *engine_; }
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  void Frames(int n);
  // Runs frames until the running scene has the build index; returns the frames it took, or -1
  // after `limit` frames.
  int FramesUntilScene(int buildIndex, int limit = 2000);
  int activeIndex();
  int64_t frame() { return engine_->time().framesDone; }
  float time() { return engine_->time().elapsed; }

  // The state dump as the program writes it.
  nlohmann::json Dump();
  // The dump's object entry of `path`, or null when there is none.
  static nlohmann::json ObjectIn(const nlohmann::json& dump, const std::string& path);
  // A field of the first component of `type` on the object at `path` in the dump.
  static nlohmann::json FieldIn(const nlohmann::json& dump, const std::string& path, const std::string& type,
                                const std::string& field);
  // The dump's analytics records as "start Level_001", oldest first.
  static std::vector<std::string> Progressions(const nlohmann::json& dump);
  int32_t Setting(const std::string& key, int32_t defaultValue);

 private:
  std::filesystem::path folder_;
  std::unique_ptr<engine::Engine> engine_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace gf::game::testing
