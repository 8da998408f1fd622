#pragma once
// A scenario run: the real program set-up (engine modules, game types, build list, scripted input
// from a script file) on a scene file, stepped frame by frame in this process so tests can look
// at the live objects as well as the state dump.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "game/player/object_types.h"

namespace gf::game::testing {

struct RangeRunDef {
  std::string scene = "tests/scenes/player/player_range.json";  // from the source folder
  int gunIndex = 0;    // stored "GunToEquip": 0 ShotGun, 1 HammerShot, 2 Mp7, 3 Deagle
  std::string script;  // input script text, "FRAME VERB ARGS" lines
  float dt = 1.f / 60.f;
  // Runs after the game's set-up, before the scene loads (to put assets made in code).
  std::function<void(engine::Engine&)> beforeLoad = {};
};

class RangeRun {
 public:
  explicit RangeRun(RangeRunDef def);
  ~RangeRun();

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }

  engine::Engine engine;
  void Frames(int n);
  int64_t framesRun() const { return framesRun_; }

  engine::Scene& scene() const { return *engine.activeScene(); }
  engine::SceneObject* Find(const std::string& path) const;  // asserts the object exists
  template <class T>
  T* Get(const std::string& path) const {
    return Find(path)->Find<T>();
  }

  // The pool's copies of a kind: all of them, and those in use (active in the scene).
  std::vector<engine::SceneObject*> Copies(ObjectTypes type) const;
  std::vector<engine::SceneObject*> InUse(ObjectTypes type) const;

  nlohmann::json Dump();

 private:
  RangeRunDef def_;
  std::filesystem::path folder_;
  bool ok_ = false;
  std::string error_;
  int64_t framesRun_ = 0;
};

}  // namespace gf::game::testing
