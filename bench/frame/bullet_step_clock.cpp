/*
 * Splits the time of Bullet's simulation between the engine's tick and Bullet's own work. The step
 * watcher's calls set and clear flags around a simulation and the tick inside it, while the two
 * zone hooks follow the nesting depth and read the clock only at its two outermost levels. Both
 * add to one set of file-level totals, which grow until Take hands them out and zeroes them. Tick
 * time is taken off the step's and the simulation's figures.
 */
#include "bench/frame/bullet_step_clock.h"

#include <LinearMath/btQuickprof.h>

#include <chrono>
#include <cstring>

namespace gf::bench {
namespace {

using Clock = std::chrono::steady_clock;

// What a zone's name stands for. Bullet passes the same string literal each time, so a name is
// compared as text once and by its address after that.
enum class ZoneKind { Other, Step, Collision, Solver, Integrate, Islands };

struct KnownName {
  const char* name;
  ZoneKind kind;
};

ZoneKind KindOfText(const char* name) {
  static constexpr KnownName kNames[] = {
      {"internalSingleStepSimulation", ZoneKind::Step},
      {"performDiscreteCollisionDetection", ZoneKind::Collision},
      {"solveConstraints", ZoneKind::Solver},
      {"predictUnconstraintMotion", ZoneKind::Integrate},
      {"integrateTransforms", ZoneKind::Integrate},
      {"calculateSimulationIslands", ZoneKind::Islands},
      {"updateActivationState", ZoneKind::Islands},
  };
  for (const KnownName& known : kNames)
    if (std::strcmp(name, known.name) == 0) return known.kind;
  return ZoneKind::Other;
}

constexpr int kCachedNames = 64;
KnownName cache[kCachedNames];
int cached = 0;

// Once 64 names are cached, a new one still gets its right kind, but by text on every call.
ZoneKind KindOf(const char* name) {
  for (int i = 0; i < cached; ++i)
    if (cache[i].name == name) return cache[i].kind;
  const ZoneKind kind = KindOfText(name);
  if (cached < kCachedNames) cache[cached++] = {name, kind};
  return kind;
}

// Only the internal step and its phases are timed; the zones below them (and Bullet's queries
// that the engine's tick makes) are only counted in and out, so the clock costs little where it
// does not look.
int depth = 0;
bool inSimulation = false, inTick = false, inStep = false;
ZoneKind phase = ZoneKind::Other;
Clock::time_point simulationStart, tickStart, stepStart, phaseStart;
double tickInStep = 0.0;        // the tick's time inside the current internal step
double tickInSimulation = 0.0;  // and inside the current stepSimulation
BulletStepTimes times;
btEnterProfileZoneFunc* previousEnter = nullptr;
btLeaveProfileZoneFunc* previousLeave = nullptr;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void Enter(const char* name) {
  // Depth rises before any early return, so untimed zones still pair with their leave. The old
  // value is the new zone's level: 0 for an outermost zone, 1 for one directly inside it.
  const int at = depth++;
  if (!inSimulation || inTick || at > 1) return;
  const ZoneKind kind = KindOf(name);
  if (at == 0 && kind == ZoneKind::Step) {
    inStep = true;
    stepStart = Clock::now();
    tickInStep = 0.0;
  } else if (at == 1 && inStep) {
    phase = kind;
    if (kind != ZoneKind::Other) phaseStart = Clock::now();
  }
}

void Leave() {
  // A zone entered before the hooks were installed can leave without a counted enter; depth must
  // not go below zero for it.
  if (depth == 0) return;
  const int at = --depth;
  if (!inSimulation || inTick || at > 1 || !inStep) return;
  const Clock::time_point now = Clock::now();
  // At level 0 with inStep set, the step zone itself is closing. If it lasted 5 ms and held 1 ms
  // of tick, 4 ms are added.
  if (at == 0) {
    times.internalStepSeconds += Seconds(stepStart, now) - tickInStep;
    ++times.steps;
    inStep = false;
    return;
  }
  const double seconds = Seconds(phaseStart, now);
  switch (phase) {
    case ZoneKind::Collision:
      times.collisionSeconds += seconds;
      break;
    case ZoneKind::Solver:
      times.solverSeconds += seconds;
      break;
    case ZoneKind::Integrate:
      times.integrateSeconds += seconds;
      break;
    case ZoneKind::Islands:
      times.islandsSeconds += seconds;
      break;
    default:
      break;
  }
  phase = ZoneKind::Other;
}

}  // namespace

BulletStepClock::BulletStepClock(engine::PhysicsWorld& world) : world_(world) {
  previousEnter = btGetCurrentEnterProfileZoneFunc();
  previousLeave = btGetCurrentLeaveProfileZoneFunc();
  btSetCustomEnterProfileZoneFunc(&Enter);
  btSetCustomLeaveProfileZoneFunc(&Leave);
  world_.SetStepWatcher(this);
}

BulletStepClock::~BulletStepClock() {
  // The watcher goes first, then the saved hooks return. Until then they are not called, so
  // another profiler sees no zones while this clock lives.
  world_.SetStepWatcher(nullptr);
  btSetCustomEnterProfileZoneFunc(previousEnter);
  btSetCustomLeaveProfileZoneFunc(previousLeave);
}

void BulletStepClock::OnSimulationBegin() {
  inSimulation = true;
  tickInSimulation = 0.0;
  simulationStart = Clock::now();
}

void BulletStepClock::OnTickBegin() {
  inTick = true;
  tickStart = Clock::now();
}

void BulletStepClock::OnTickEnd() {
  const double seconds = Seconds(tickStart, Clock::now());
  times.tickSeconds += seconds;
  tickInStep += seconds;
  tickInSimulation += seconds;
  inTick = false;
}

void BulletStepClock::OnSimulationEnd() {
  times.ownSeconds += Seconds(simulationStart, Clock::now()) - tickInSimulation;
  inSimulation = false;
}

// Call it between simulations: the step's time is added when its zone closes, but ownSeconds only
// at OnSimulationEnd. With 10 ms in all, 2 ms of tick and a 9 ms step zone, own is 8, internal 7
// and the outer loops 1.
BulletStepTimes BulletStepClock::Take() {
  BulletStepTimes out = times;
  out.outerLoopsSeconds = out.ownSeconds - out.internalStepSeconds;
  times = {};
  return out;
}

}  // namespace gf::bench
