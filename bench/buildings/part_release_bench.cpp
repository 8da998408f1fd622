// One hit releasing a 300-piece part, in detail: level 9's tower with every piece a body, a
// 300-piece wall set up beside it (bench_game.h), and one bullet that brings every piece down at
// once. For each run (a fresh game, another seed) it prints the hit frame, the dearest frame of
// logic + physics in the 3 s after and where it fell, the median frame, the frames at 1, 2 and
// 3 s, how many of the wall's bodies are not asleep at 3 s, when the last one fell asleep, and
// how many ended under the ground. The anchor: bare Bullet stepping the same 300 hulls from the
// same place, released in the same run (its dearest step in the first second).
//
//   build/release/bench/buildings/part_release_bench [--runs N] [--pieces N] [--stats]
// (--stats: every tenth of a second the world's pairs and the wall's bodies' speeds and spins)
//
// Under callgrind each measured frame is written out on its own (instructions a frame, which the
// machine's load does not move; bench/buildings/frame_instructions.sh runs it and sums them):
//   valgrind --tool=callgrind --toggle-collect='*MeasuredHitFrames*'
//   build/release/bench/buildings/part_release_bench --runs 1
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define GF_FRAME_DUMPS 1
#endif

#include "bench/buildings/bare_world.h"
#include "bench/buildings/bench_game.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigid_body.h"
#include "game/destruction/solid_part.h"

namespace {

using namespace gf;
using bench::Clock;
using bench::MsSince;

constexpr int kFrames = 180;  // 3 s at 60 frames a second
constexpr double kGoalMs = 6.0;
// Main at ffd40f0 (before the pieces' bodies were built ahead), dearest frame over three runs on
// a quiet machine: the figure this program was written to bring down.
constexpr double kBeforeMs = 0;

struct Run {
  std::vector<double> frames;
  int bodies = 0, awake = 0, underGround = 0;
  int lastAsleepFrame = -1;  // the first frame from which every body of the wall was asleep
  int peakTouchingPairs = 0;
  double bareDearestStep = 0;
};

std::vector<engine::RigidBody*> BodiesOf(game::SolidPart& wall) {
  std::vector<engine::RigidBody*> bodies;
  for (const auto* child : wall.shatteredPartsParent->transform().children())
    if (auto* rb = child->object().Find<engine::RigidBody>(); rb && child->object().IsActiveInTree())
      bodies.push_back(rb);
  return bodies;
}

// The world's pairs and the wall's bodies' motion at frame `frame` after the shot.
void PrintStats(int frame, const engine::PhysicsWorldStats& stats,
                const std::vector<engine::RigidBody*>& bodies) {
  std::vector<float> speed{0.f}, spin{0.f};
  int asleep = 0;
  for (engine::RigidBody* rb : bodies) {
    speed.push_back(glm::length(rb->velocity()));
    spin.push_back(glm::length(rb->angularVelocity()));
    asleep += rb->IsSleeping();
  }
  std::sort(speed.begin(), speed.end());
  std::sort(spin.begin(), spin.end());
  const auto at = [](const std::vector<float>& v, double q) {
    return v[static_cast<size_t>(q * (v.size() - 1))];
  };
  std::printf(
      "  frame %d: %d broadphase pairs, %d manifolds, %d touching, %d awake in the world; wall: %d asleep, "
      "speed p50/p90 %.2f/%.2f units/s, spin p50/p90 %.0f/%.0f deg/s\n",
      frame, stats.broadphasePairs, stats.contactManifolds, stats.touchingPairs, stats.awakeBodies, asleep,
      at(speed, 0.5), at(speed, 0.9), at(spin, 0.5), at(spin, 0.9));
}

// Kept out of line so a profiler can be told to look at these frames only.
[[gnu::noinline]] void MeasuredHitFrames(bench::BenchGame& g, game::SolidPart& wall, Run& run,
                                         bool printStats) {
  std::vector<engine::RigidBody*> bodies;
  for (int i = 0; i < kFrames; ++i) {
    const auto start = Clock::now();
#ifdef GF_FRAME_DUMPS
    CALLGRIND_ZERO_STATS;
#endif
    g.engine.RunFrame(bench::kFrame);
#ifdef GF_FRAME_DUMPS
    CALLGRIND_DUMP_STATS_AT("hit frame");
#endif
    run.frames.push_back(MsSince(start));
    const engine::PhysicsWorldStats stats = g.physics->world().GetStats();
    run.peakTouchingPairs = std::max(run.peakTouchingPairs, stats.touchingPairs);
    if (printStats && i % 6 == 0) PrintStats(i, stats, BodiesOf(wall));
    bodies = BodiesOf(wall);
    const bool allAsleep =
        std::all_of(bodies.begin(), bodies.end(), [](engine::RigidBody* rb) { return rb->IsSleeping(); });
    if (!allAsleep)
      run.lastAsleepFrame = -1;
    else if (run.lastAsleepFrame < 0)
      run.lastAsleepFrame = i;
  }
}

Run HitOnce(const std::string& level, uint32_t seed, int pieces, bool printStats) {
  Run run;
  bench::BenchGame g(seed);
  g.Load(level);
  for (int i = 0; i < 20; ++i) g.engine.RunFrame(bench::kFrame);
  game::SolidPart* wall = bench::AddBigWall(g, pieces);
  for (int i = 0; i < 10; ++i) g.engine.RunFrame(bench::kFrame);
  std::vector<std::pair<engine::Transform*, engine::Pose>> standing;
  for (engine::Transform* child : wall->shatteredPartsParent->transform().children())
    standing.push_back({child, {child->position(), child->rotation()}});
  g.Fire({12.f, 1.5f, -2.f}, {0.f, 0.f, -1.f}, 1000.f);
  MeasuredHitFrames(g, *wall, run, printStats);
  for (engine::RigidBody* rb : BodiesOf(*wall)) {
    ++run.bodies;
    run.awake += !rb->IsSleeping();
    run.underGround += rb->transform().position().y < -0.1f;
  }

  // The anchor: the same hulls put back where the wall stood, dynamic in a bare Bullet world
  // holding every live shape of the scene; its dearest step while they fall (the first 1.2 s).
  std::vector<const engine::Collider*> colliders;
  for (size_t i = 0; i < standing.size(); ++i) {
    standing[i].first->SetPositionAndRotation(standing[i].second.position, standing[i].second.rotation);
    if (auto* c = standing[i].first->object().Find<engine::MeshCollider>(); c && c->IsLive())
      colliders.push_back(c);
  }
  bench::BareWorld bare(g.scene());
  bare.MakeDynamic(colliders, 2.f);
  for (int i = 0; i < 60; ++i) {
    const auto start = Clock::now();
    bare.Step(bench::kStep);
    run.bareDearestStep = std::max(run.bareDearestStep, MsSince(start));
  }
  return run;
}

double At(const std::vector<double>& v, double q) {
  std::vector<double> s = v;
  std::sort(s.begin(), s.end());
  return s[std::min(s.size() - 1, static_cast<size_t>(q * s.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3, pieces = 300;
  bool printStats = false;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--stats")
      printStats = true;
    else if (flag == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (flag == "--pieces" && i + 1 < argc)
      pieces = std::max(1, std::atoi(argv[++i]));
  }
  std::printf("part_release_bench: one hit releasing a %d-piece wall beside level 9's tower\n\n", pieces);
  const std::string level = bench::EveryPieceABody();
  std::vector<double> dearest;
  int worstAwake = 0, worstUnder = 0;
  for (int r = 0; r < runs; ++r) {
    const Run run = HitOnce(level, 7 + r, pieces, printStats);
    const auto worst = std::max_element(run.frames.begin(), run.frames.end());
    dearest.push_back(*worst);
    worstAwake = std::max(worstAwake, run.awake);
    worstUnder = std::max(worstUnder, run.underGround);
    std::printf("run %d (seed %d): frames ms:", r + 1, 7 + r);
    for (int i = 0; i < 12; ++i) std::printf(" %.1f", run.frames[i]);
    std::printf(" ... 1 s %.1f, 2 s %.1f, 3 s %.1f\n", run.frames[60], run.frames[120], run.frames[179]);
    std::printf("  dearest %.2f ms (frame %d), median %.2f ms, p90 %.2f ms; touching pairs at most %d\n",
                *worst, static_cast<int>(worst - run.frames.begin()), At(run.frames, 0.5),
                At(run.frames, 0.9), run.peakTouchingPairs);
    std::printf("  bare Bullet, the same hulls falling: dearest step %.2f ms; ours / bare %.2f\n",
                run.bareDearestStep, *worst / run.bareDearestStep);
    std::printf("  %d of %d bodies not asleep at 3 s; all asleep from %s; %d under the ground\n", run.awake,
                run.bodies,
                run.lastAsleepFrame < 0
                    ? "never"
                    : (std::to_string(run.lastAsleepFrame / 60.0).substr(0, 4) + " s").c_str(),
                run.underGround);
  }
  std::sort(dearest.begin(), dearest.end());
  std::printf("\n%-44s %8.2f ms   goal %5.2f ms   ratio %.2f", "dearest frame in 3 s, worst run",
              dearest.back(), kGoalMs, dearest.back() / kGoalMs);
  if (kBeforeMs > 0) std::printf("   before %.2f ms: %.2f", kBeforeMs, dearest.back() / kBeforeMs);
  std::printf("\n%-44s %8.2f ms   goal %5.2f ms   ratio %.2f\n", "dearest frame in 3 s, median run",
              dearest[dearest.size() / 2], kGoalMs, dearest[dearest.size() / 2] / kGoalMs);
  std::printf("%-44s %8d      goal 0\n", "bodies not asleep at 3 s, worst run", worstAwake);
  std::printf("%-44s %8d      goal 0\n", "bodies under the ground, worst run", worstUnder);
  std::filesystem::remove(level);
  return 0;
}
