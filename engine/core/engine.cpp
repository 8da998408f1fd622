/*
 * Sets up the engine's parts, runs the frame loop and tears everything down in order. RunFrame
 * adds dt unscaled to realElapsed and scaled to elapsed; the scaled time also fills an accumulator
 * that fixed steps draw from. In every phase the systems run in the order they were added.
 */
#include "engine/core/engine.h"

#include <chrono>

#include "engine/core/scene.h"

namespace gf::engine {

void Engine::Seed(uint32_t seed) {
  random_.Seed(seed);
  // The same mix as in the constructor, so reseeding gives both sequences the seeds a new engine
  // would have.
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
  // The scene is unloaded while routines and systems still exist, because its teardown may use
  // them; the systems go last.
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
  const auto since = [](Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
  };
  const Clock::time_point frameStart = Clock::now();
  FrameCost cost;
  time_.frameSeconds = dt * time_.timeScale;
  time_.realElapsed += dt;
  time_.elapsed += time_.frameSeconds;
  // Cleared at the start, so lines added during a frame last through its OnDraw.
  debugLines_.clear();

  input_.BeginFrame();
  for (auto& s : systems_) s->OnBeginFrame(*this);
  cost.beginSeconds = since(frameStart);

  Scene* scene = activeScene();

  // Fixed steps of scaled time; none at time scale 0.
  fixedAccumulator_ += time_.frameSeconds;
  constexpr double kStep = Time::kFixedStep;
  const float frameDelta = time_.frameSeconds;
  const Clock::time_point stepsStart = Clock::now();
  // The small tolerance lets a sum that rounding left just short of a step count as a whole one;
  // the accumulator may then dip slightly below zero.
  while (fixedAccumulator_ + 1e-7 >= kStep && cost.fixedSteps < 8) {  // a long hitch runs at most 8 steps
    fixedAccumulator_ -= kStep;
    ++cost.fixedSteps;
    // Code run inside a step reads the step length as its frame time; the real value is put back
    // afterwards for the phases that follow.
    time_.frameSeconds = Time::kFixedStep;
    const Clock::time_point hooksStart = Clock::now();
    if (scene) scene->PhysicsStep();
    cost.physicsHookSeconds += since(hooksStart);
    for (auto& s : systems_) s->OnFixedStep(*this, Time::kFixedStep);
    time_.frameSeconds = frameDelta;
  }
  // Drops a backlog left by the cap instead of carrying it into later frames: of 20 steps owed, 8
  // run and 12 are discarded. A remainder below one step is kept.
  if (fixedAccumulator_ > kStep) fixedAccumulator_ = 0.0;
  cost.fixedStepSeconds = since(stepsStart);

  const Clock::time_point updateStart = Clock::now();
  scenes_->StepAsync();
  if (scene) {
    scene->RunPendingStarts();
    scene->Update();
  }
  cost.updateSeconds = since(updateStart);
  const Clock::time_point routinesStart = Clock::now();
  routines_.ResumeAfterUpdate();
  routines_.RunDueCalls();
  for (auto& s : systems_) s->OnAfterRoutines(*this, time_.frameSeconds);
  cost.routineSeconds = since(routinesStart);
  const Clock::time_point lateStart = Clock::now();
  if (scene) scene->LateFrame();
  for (auto& s : systems_) s->OnDraw(*this);
  cost.lateSeconds = since(lateStart);
  const Clock::time_point endStart = Clock::now();
  routines_.ResumeEndOfFrame();
  for (auto& s : systems_) s->OnEndFrame(*this);
  // Comes before the scene manager's EndOfFrame, where the scene may be replaced and this pointer
  // must no longer be used.
  if (scene) scene->FlushDestroyed();
  scenes_->EndOfFrame();
  ++time_.framesDone;
  cost.endSeconds = since(endStart);
  cost.frameSeconds = since(frameStart);
  // Stored last, so code asking during a frame gets the previous frame's cost.
  lastFrameCost_ = cost;
}

}  // namespace gf::engine
