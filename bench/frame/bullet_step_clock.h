#pragma once
// The time Bullet spends on its own stepping: everything its stepSimulation does for the world's
// bodies (kinematic state saved, gravity applied, the internal step, motion states synchronised,
// forces cleared), less the engine's own tick that Bullet calls at the end of its internal step
// (sleep clocks, fast-body sweeps, touching pairs). The world's step watcher marks both; the
// profile zones Bullet's library marks (Debian builds it with them) split the internal step into
// its phases. The engine's near callback, which decides for each pair whether Bullet's narrowphase
// need meet it, and its pair filter, which Bullet's broadphase asks for each pair its trees find
// (a bare world tests the proxies' own masks there), are engine work inside Bullet's collision
// phase: the world marks them for one call in StepWatcher::kSampledEvery, and that sample, scaled,
// is taken off Bullet's side. The engine's manifold records, which Bullet also calls there, are
// left on Bullet's side: a few instructions per pair (docs/performance.md).
//
// One clock per program: the zone hooks are global. Not thread-safe (the game steps on one thread).
#include "engine/physics/physics_world.h"

namespace gf::bench {

struct BulletStepTimes {
  double ownSeconds = 0.0;           // Bullet's own work: its whole stepSimulation less the tick
  double internalStepSeconds = 0.0;  // of it, its internal step (the zone, less the tick)
  double outerLoopsSeconds = 0.0;    // of it, stepSimulation's loops around the internal step
  double tickSeconds = 0.0;          // the engine's tick inside the internal step
  double nearCallbackSeconds =
      0.0;                        // the engine's pair filter and near callback's deciding (sampled, scaled)
  double collisionSeconds = 0.0;  // broadphase and narrowphase (performDiscreteCollisionDetection)
  double solverSeconds = 0.0;     // solveConstraints
  double integrateSeconds = 0.0;  // predictUnconstraintMotion, integrateTransforms
  double islandsSeconds = 0.0;    // calculateSimulationIslands, updateActivationState
  int steps = 0;
};

class BulletStepClock : public engine::StepWatcher {
 public:
  explicit BulletStepClock(engine::PhysicsWorld& world);  // watches the world, installs the hooks
  ~BulletStepClock() override;                            // and puts back what was there

  // What was measured since the last call, and starts again from zero.
  BulletStepTimes Take();

  void OnSimulationBegin() override;
  void OnTickBegin() override;
  void OnTickEnd() override;
  void OnSimulationEnd() override;
  void OnSampledEngineWorkBegin() override;
  void OnSampledEngineWorkEnd() override;

 private:
  engine::PhysicsWorld& world_;
};

}  // namespace gf::bench
