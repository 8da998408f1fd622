#pragma once
// The engine: time, input, the running scene, routines, assets, services, and the frame loop.
//
// One frame: input -> fixed steps (each: OnPhysicsStep, then the systems' fixed step, where physics
// steps and reports contacts) -> pending OnStart -> OnFrame -> routines and delayed calls ->
// systems' after-routines phase (tweens) -> OnLateFrame -> draw -> end-of-frame routines ->
// destruction of what was destroyed -> scene replacement.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset_library.h"
#include "engine/core/color.h"
#include "engine/core/input_state.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene_manager.h"
#include "engine/core/services.h"
#include "engine/core/time.h"

namespace gf::engine {

class Engine;
class Scene;

// A module that takes part in the frame (physics, tweens, input sources, the renderer).
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void OnBeginFrame(Engine&) {}               // feed input here
  virtual void OnFixedStep(Engine&, float dt) {}      // after the components' OnPhysicsStep
  virtual void OnAfterRoutines(Engine&, float dt) {}  // scaled frame time
  virtual void OnDraw(Engine&) {}
  virtual void OnEndFrame(Engine&) {}
  virtual void OnSceneUnloading(Engine&, Scene&) {}
};

struct EngineConfig {
  uint32_t seed = 1;
  glm::ivec2 screenSize{1080, 1920};  // the logical screen, portrait
  std::string assetRoot;              // folder that asset paths are relative to
  bool echoLog = true;                // also print log lines to stderr
  bool isIOS = false;                 // the platform the program runs on; the program sets it
};

// Real seconds the last frame took, all of it and its fixed steps (the components' physics-step
// hooks and the physics): what the frame-time overlay shows. The rest splits the frame by phase,
// for benchmarks that say where a dear frame went.
struct FrameCost {
  double frameSeconds = 0.0;
  double fixedStepSeconds = 0.0;
  double beginSeconds = 0.0;        // input and the systems' begin-frame work (input sources)
  double physicsHookSeconds = 0.0;  // the components' OnPhysicsStep, inside fixedStepSeconds
  double updateSeconds = 0.0;       // pending starts and OnFrame
  double routineSeconds = 0.0;      // routines, delayed calls, the systems' after-routines work (tweens)
  double lateSeconds = 0.0;         // OnLateFrame and drawing
  double endSeconds = 0.0;          // end-of-frame routines, destruction, scene replacement
  int fixedSteps = 0;
};

struct DebugLine {
  glm::vec3 from{0.f}, to{0.f};
  Color color;
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  InputState& input() { return input_; }
  Random& random() { return random_; }
  // Effects' own sequence (particles' positions, directions, sizes): how many effects are made or
  // played never shifts the game's random sequence, so a seeded run plays the same whatever the
  // pools make at load. Seeded from the same seed as random().
  Random& effectsRandom() { return effectsRandom_; }
  void Seed(uint32_t seed);
  Log& log() { return log_; }
  SceneManager& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return routines_; }
  AssetLibrary& assets() { return assets_; }
  Services& services() { return services_; }
  Scene* activeScene() const;

  glm::ivec2 screenSize() const { return screenSize_; }
  void SetScreenSize(glm::ivec2 size) { screenSize_ = size; }
  // A platform fact, set by the program (EngineConfig::isIOS).
  bool isIOS() const { return isIOS_; }

  template <class T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systems_.push_back(std::move(system));
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // Runs one frame of `dt` real seconds (scaled by the time scale for the game).
  void RunFrame(float dt);
  const FrameCost& lastFrameCost() const { return lastFrameCost_; }

  // Lines drawn for one frame (debug view of sight rays and the like). They are kept every frame
  // but shown only in the debug-draw layer, which is off unless asked for (--debug-draw).
  void DrawDebugLine(const glm::vec3& from, const glm::vec3& to, Color color);
  const std::vector<DebugLine>& debugLines() const { return debugLines_; }
  bool debugDraw() const { return debugDraw_; }
  void SetDebugDraw(bool show) { debugDraw_ = show; }

  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Called by the scene manager around a scene replacement.
  void NotifySceneUnloading(Scene& scene);

 private:
  Log log_;
  Time time_;
  Random random_;
  Random effectsRandom_;
  InputState input_;
  AssetLibrary assets_;
  Services services_;
  RoutineScheduler routines_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unique_ptr<SceneManager> scenes_;  // last: scenes go before the systems they use
  glm::ivec2 screenSize_;
  double fixedAccumulator_ = 0.0;
  FrameCost lastFrameCost_;
  std::vector<DebugLine> debugLines_;
  bool quitRequested_ = false;
  bool isIOS_ = false;
  bool debugDraw_ = false;
};

}  // namespace gf::engine
