#include "engine/core/engine.h"

#include <chrono>

#include "engine/core/scene.h"

namespace gf::engine {

void Engine::Seed(uint32_t seed) {
  random_.Seed(seed);
  effectsRandom_.Seed(seed ^ 0x5eedf00du);
}

Engine::Engine(EngineConfig config)
    : random_(config.seed),
      effectsRandom_(config.seed ^ 0x5eedf00du),
      assets_(config.assetRoot),
      routines_(time_, log_),
      scenes_(std::make_unique<SceneManager>(*this)),
      screenSize_(config.screenSize),
      isIOS_(config.isIOS) {
  log_.SetEcho(config.echoLog);
}

Engine::~Engine() {
  scenes_->UnloadActive();
  scenes_.reset();
  routines_.Clear();
  systems_.clear();
}

Scene* Engine::activeScene() const {
  return scenes_->activeScene();
}

void Engine::DrawDebugLine(const glm::vec3& from, const glm::vec3& to, Color color) {
  debugLines_.push_back({from, to, color});
}

void Engine::NotifySceneUnloading(Scene& scene) {
  for (auto& s : systems_) s->OnSceneUnloading(*this, scene);
}

void Engine::RunFrame(float dt) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point frameStart = Clock::now();
  time_.frameSeconds = dt * time_.timeScale;
  time_.realElapsed += dt;
  time_.elapsed += time_.frameSeconds;
  debugLines_.clear();

  input_.BeginFrame();
  for (auto& s : systems_) s->OnBeginFrame(*this);

  Scene* scene = activeScene();

  // Fixed steps of scaled time; none at time scale 0.
  fixedAccumulator_ += time_.frameSeconds;
  constexpr double kStep = Time::kFixedStep;
  const float frameDelta = time_.frameSeconds;
  int steps = 0;
  const Clock::time_point stepsStart = Clock::now();
  while (fixedAccumulator_ + 1e-7 >= kStep && steps < 8) {  // a long hitch runs at most 8 steps
    fixedAccumulator_ -= kStep;
    ++steps;
    time_.frameSeconds = Time::kFixedStep;
    if (scene) scene->PhysicsStep();
    for (auto& s : systems_) s->OnFixedStep(*this, Time::kFixedStep);
    time_.frameSeconds = frameDelta;
  }
  if (fixedAccumulator_ > kStep) fixedAccumulator_ = 0.0;
  lastFrameCost_.fixedStepSeconds = std::chrono::duration<double>(Clock::now() - stepsStart).count();

  scenes_->StepAsync();
  if (scene) {
    scene->RunPendingStarts();
    scene->Update();
  }
  routines_.ResumeAfterUpdate();
  routines_.RunDueCalls();
  for (auto& s : systems_) s->OnAfterRoutines(*this, time_.frameSeconds);
  if (scene) scene->LateFrame();
  for (auto& s : systems_) s->OnDraw(*this);
  routines_.ResumeEndOfFrame();
  for (auto& s : systems_) s->OnEndFrame(*this);
  if (scene) scene->FlushDestroyed();
  scenes_->EndOfFrame();
  ++time_.framesDone;
  lastFrameCost_.frameSeconds = std::chrono::duration<double>(Clock::now() - frameStart).count();
}

}  // namespace gf::engine
