#include "bench/frame/bullet_step_clock.h"

#include <LinearMath/btQuickprof.h>

#include <chrono>
#include <cstring>

namespace gf::bench {
namespace {

using Clock = std::chrono::steady_clock;

struct Zone {
  const char* name;
  Clock::time_point start;
};

// Zones nest a few deep (the step, its phases, the solver's and the broadphase's own parts, the
// sweeps inside the tick callback).
constexpr int kMaxDepth = 64;
Zone stack[kMaxDepth];
int depth = 0;
int stepDepth = -1;  // where "internalSingleStepSimulation" sits on the stack, -1 outside a step
Clock::time_point activationEnd;
BulletStepTimes times;
btEnterProfileZoneFunc* previousEnter = nullptr;
btLeaveProfileZoneFunc* previousLeave = nullptr;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

bool Is(const char* name, const char* what) {
  return name == what || std::strcmp(name, what) == 0;
}

void Enter(const char* name) {
  if (depth < kMaxDepth) {
    stack[depth] = {name, Clock::now()};
    if (stepDepth < 0 && Is(name, "internalSingleStepSimulation")) {
      stepDepth = depth;
      activationEnd = stack[depth].start;
    }
  }
  ++depth;
}

void Leave() {
  if (depth == 0) return;
  --depth;
  if (depth >= kMaxDepth) return;
  const Zone& zone = stack[depth];
  const Clock::time_point now = Clock::now();
  if (depth == stepDepth) {
    const double all = Seconds(zone.start, now);
    const double tick = Seconds(activationEnd, now);
    times.ownSeconds += all - tick;
    times.tickSeconds += tick;
    ++times.steps;
    stepDepth = -1;
    return;
  }
  if (stepDepth < 0 || depth != stepDepth + 1) return;  // only the step's own phases
  const double seconds = Seconds(zone.start, now);
  if (Is(zone.name, "performDiscreteCollisionDetection"))
    times.collisionSeconds += seconds;
  else if (Is(zone.name, "solveConstraints"))
    times.solverSeconds += seconds;
  else if (Is(zone.name, "predictUnconstraintMotion") || Is(zone.name, "integrateTransforms"))
    times.integrateSeconds += seconds;
  else if (Is(zone.name, "calculateSimulationIslands"))
    times.islandsSeconds += seconds;
  else if (Is(zone.name, "updateActivationState")) {
    times.islandsSeconds += seconds;
    activationEnd = now;  // what follows in the step is the engine's tick callback
  }
}

}  // namespace

BulletStepClock::BulletStepClock() {
  previousEnter = btGetCurrentEnterProfileZoneFunc();
  previousLeave = btGetCurrentLeaveProfileZoneFunc();
  btSetCustomEnterProfileZoneFunc(&Enter);
  btSetCustomLeaveProfileZoneFunc(&Leave);
}

BulletStepClock::~BulletStepClock() {
  btSetCustomEnterProfileZoneFunc(previousEnter);
  btSetCustomLeaveProfileZoneFunc(previousLeave);
}

BulletStepTimes BulletStepClock::Take() {
  const BulletStepTimes out = times;
  times = {};
  return out;
}

}  // namespace gf::bench
