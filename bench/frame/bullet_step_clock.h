#pragma once
// The time Bullet spends on its own stepping, read from the profile zones Bullet's library marks
// (its build has them on; we install the enter and leave hooks). One internal step is the zone
// "internalSingleStepSimulation"; the engine's tick callback runs at its very end, after
// "updateActivationState", so the step's own time is the zone less that tail. What Bullet does
// outside the zone in stepSimulation (gravity, forces cleared, motion states) is a few loops over
// the moving bodies and is left on the engine's side of the ledger.
//
// One clock per program: the hooks are global. Not thread-safe (the game steps on one thread).
#include <cstdint>

namespace gf::bench {

struct BulletStepTimes {
  double ownSeconds = 0.0;        // Bullet's own work in its internal steps
  double tickSeconds = 0.0;       // the engine's tick callback (its sweeps and touching pairs)
  double collisionSeconds = 0.0;  // broadphase and narrowphase (performDiscreteCollisionDetection)
  double solverSeconds = 0.0;     // solveConstraints
  double integrateSeconds = 0.0;  // predictUnconstraintMotion, integrateTransforms
  double islandsSeconds = 0.0;    // calculateSimulationIslands, updateActivationState
  int steps = 0;
};

class BulletStepClock {
 public:
  BulletStepClock();   // installs the hooks
  ~BulletStepClock();  // puts back the ones that were there

  // What was measured since the last call, and starts again from zero.
  BulletStepTimes Take();
};

}  // namespace gf::bench
