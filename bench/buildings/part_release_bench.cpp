// One hit releasing a 300-piece part, in detail: level 9's tower with every piece a body, a
// 300-piece wall set up beside it (bench_game.h), and one bullet that brings every piece down at
// once. For each run (a fresh game, another seed) it prints the hit frame, the dearest frame of
// logic + physics in the 3 s after and where it fell, the median frame, the frames at 1, 2 and
// 3 s, how many of the wall's bodies are not asleep at 3 s, when the last one fell asleep, and
// how many ended under the ground. The anchor: bare Bullet stepping the same 300 hulls from the
// same place, released in the same run (its dearest step in the first second).
//
// Coming to rest is checked on walls of 200, 300 and 400 pieces (--pieces takes a list), each
// also run once with the rule for chunks rocking in place switched off (the before figure, same
// run). Every body still awake at 3 s is described (where, how fast, how far it went in the last
// half second), and when the last one fell asleep is followed up to 6 s. Then each piece is woken
// on its own and left for a quarter of a second: a piece that had been settled without support
// drops, and the count of those that fell more than 5 cm is printed ("dropped when woken").
//
//   build/release/bench/buildings/part_release_bench [--runs N] [--pieces N[,N...]] [--stats]
//                                                    [--without-before] [--without-woken-check]
// (--stats: every tenth of a second the world's pairs and the wall's bodies' speeds and spins;
// --without-before: no run without the rule; --without-woken-check: no waking piece by piece,
// which takes most of the time; default --runs 3 --pieces 300,200,400)
//
// Under callgrind each measured frame is written out on its own (instructions a frame, which the
// machine's load does not move; bench/buildings/frame_instructions.sh runs it and sums them):
//   valgrind --tool=callgrind --toggle-collect='*MeasuredHitFrames*'
//   build/release/bench/buildings/part_release_bench --runs 1 --pieces 300 --without-before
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
#include "engine/physics/physics_world.h"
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
  int droppedWhenWoken = 0;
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
  // Where each body was half a second before the end, for the awake bodies' description.
  std::vector<std::pair<engine::RigidBody*, glm::vec3>> halfASecondBefore;
  for (int i = 0; i < kFrames; ++i) {
    if (i == kFrames - 30)
      for (engine::RigidBody* rb : BodiesOf(wall)) halfASecondBefore.push_back({rb, rb->worldCenterOfMass()});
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
  for (const auto& [rb, was] : halfASecondBefore) {
    if (rb->IsSleeping() || !rb->object().IsActiveInTree()) continue;
    const glm::vec3 at = rb->worldCenterOfMass();
    std::printf(
        "  awake at 3 s: centre (%.2f, %.3f, %.2f), speed %.3f units/s, spin %.0f deg/s, moved %.3f in the "
        "last 0.5 s\n",
        at.x, at.y, at.z, glm::length(rb->velocity()), glm::length(rb->angularVelocity()),
        glm::length(at - was));
  }
}

// Each piece woken on its own, with the rest still asleep, and left for a quarter of a second:
// how many fall more than 5 cm (settled with nothing under them). What rests on a woken piece
// wakes with it; each piece's own fall is counted.
int DroppedWhenWoken(bench::BenchGame& g, game::SolidPart& wall) {
  int dropped = 0;
  for (engine::RigidBody* rb : BodiesOf(wall)) {
    if (!rb->IsSleeping()) continue;
    const float y = rb->worldCenterOfMass().y;
    rb->WakeUp();
    for (int i = 0; i < 15; ++i) g.engine.RunFrame(bench::kFrame);
    dropped += rb->worldCenterOfMass().y < y - 0.05f;
  }
  return dropped;
}

Run HitOnce(const std::string& level, uint32_t seed, int pieces, bool printStats, bool wokenCheck,
            bool inPlaceRule = true) {
  Run run;
  bench::BenchGame g(seed);
  g.Load(level);
  for (int i = 0; i < 20; ++i) g.engine.RunFrame(bench::kFrame);
  game::SolidPart* wall = bench::AddBigWall(g, pieces);
  for (int i = 0; i < 10; ++i) g.engine.RunFrame(bench::kFrame);
  if (!inPlaceRule) {
    engine::PhysicsWorld& world = g.physics->world();
    for (engine::Transform* child : wall->shatteredPartsParent->transform().children()) {
      const auto* rb = child->object().Find<engine::RigidBody>();
      if (!rb) continue;
      engine::SleepDef sleep = world.GetSleep(rb->bodyId());
      sleep.inPlaceAfter = 0.f;
      world.SetSleep(rb->bodyId(), sleep);
    }
  }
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
  // Not all asleep at 3 s: when they are, up to 6 s.
  for (int i = kFrames; run.lastAsleepFrame < 0 && i < 2 * kFrames; ++i) {
    g.engine.RunFrame(bench::kFrame);
    const std::vector<engine::RigidBody*> bodies = BodiesOf(*wall);
    if (std::all_of(bodies.begin(), bodies.end(), [](engine::RigidBody* rb) { return rb->IsSleeping(); }))
      run.lastAsleepFrame = i;
  }
  if (!wokenCheck) return run;
  run.droppedWhenWoken = DroppedWhenWoken(g, *wall);
  if (!inPlaceRule) return run;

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

std::string AsleepFrom(const Run& run) {
  if (run.lastAsleepFrame < 0) return "after 6 s";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", run.lastAsleepFrame / 60.0);
  return text;
}

struct WallFigures {
  int pieces = 0;
  std::vector<double> dearest;
  int worstAwake = 0, worstUnder = 0, worstDropped = 0;
  std::string latestAsleep;
  Run before;  // the same wall without the rule for chunks rocking in place
};

WallFigures HitWall(const std::string& level, int pieces, int runs, bool printStats, bool withBefore,
                    bool wokenCheck) {
  WallFigures f;
  f.pieces = pieces;
  std::printf("== a %d-piece wall\n", pieces);
  int latestFrame = -2;
  for (int r = 0; r < runs; ++r) {
    const Run run = HitOnce(level, 7 + r, pieces, printStats, wokenCheck);
    const auto worst = std::max_element(run.frames.begin(), run.frames.end());
    f.dearest.push_back(*worst);
    f.worstAwake = std::max(f.worstAwake, run.awake);
    f.worstUnder = std::max(f.worstUnder, run.underGround);
    f.worstDropped = std::max(f.worstDropped, run.droppedWhenWoken);
    if (latestFrame != -1 && (run.lastAsleepFrame < 0 || run.lastAsleepFrame > latestFrame)) {
      latestFrame = run.lastAsleepFrame;
      f.latestAsleep = AsleepFrom(run);
    }
    std::printf("run %d (seed %d): frames ms:", r + 1, 7 + r);
    for (int i = 0; i < 12; ++i) std::printf(" %.1f", run.frames[i]);
    std::printf(" ... 1 s %.1f, 2 s %.1f, 3 s %.1f\n", run.frames[60], run.frames[120], run.frames[179]);
    std::printf("  dearest %.2f ms (frame %d), median %.2f ms, p90 %.2f ms; touching pairs at most %d\n",
                *worst, static_cast<int>(worst - run.frames.begin()), At(run.frames, 0.5),
                At(run.frames, 0.9), run.peakTouchingPairs);
    std::printf("  bare Bullet, the same hulls falling: dearest step %.2f ms; ours / bare %.2f\n",
                run.bareDearestStep, *worst / run.bareDearestStep);
    std::printf(
        "  %d of %d bodies not asleep at 3 s; all asleep from %s; %d under the ground; %d dropped when "
        "woken\n",
        run.awake, run.bodies, AsleepFrom(run).c_str(), run.underGround, run.droppedWhenWoken);
  }
  if (!withBefore) return f;
  std::printf("without the rule for chunks rocking in place:\n");
  f.before = HitOnce(level, 7, pieces, false, wokenCheck, false);
  std::printf("  %d of %d bodies not asleep at 3 s; all asleep from %s; %d dropped when woken\n\n",
              f.before.awake, f.before.bodies, AsleepFrom(f.before).c_str(), f.before.droppedWhenWoken);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> walls{300, 200, 400};
  bool printStats = false, withBefore = true, wokenCheck = true;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--stats") {
      printStats = true;
    } else if (flag == "--without-before") {
      withBefore = false;
    } else if (flag == "--without-woken-check") {
      wokenCheck = false;
    } else if (flag == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (flag == "--pieces" && i + 1 < argc) {
      walls.clear();
      for (const char* at = argv[++i]; *at;) {
        char* end = nullptr;
        const long n = std::strtol(at, &end, 10);
        if (end == at || n < 1) {
          std::fprintf(
              stderr,
              "part_release_bench: --pieces wants whole numbers above 0, separated by commas, got \"%s\"\n",
              argv[i]);
          return 2;
        }
        walls.push_back(static_cast<int>(n));
        at = *end == ',' ? end + 1 : end;
      }
    } else {
      std::fprintf(stderr, "part_release_bench: unknown argument \"%s\"\n", flag.c_str());
      return 2;
    }
  }
  std::printf("part_release_bench: one hit releasing a wall beside level 9's tower\n\n");
  const std::string level = bench::EveryPieceABody();
  std::vector<WallFigures> figures;
  for (int pieces : walls)
    figures.push_back(HitWall(level, pieces, runs, printStats, withBefore, wokenCheck));
  for (const WallFigures& f : figures) {
    std::printf("%d-piece wall:\n", f.pieces);
    std::printf("  %-42s %8.2f ms   goal %5.2f ms   ratio %.2f%s\n", "dearest frame in 3 s, worst run",
                f.dearest.back(), kGoalMs, f.dearest.back() / kGoalMs,
                f.pieces == 300 ? "" : "  (the goal is for 300)");
    std::printf("  %-42s %8.2f ms   goal %5.2f ms   ratio %.2f\n", "dearest frame in 3 s, median run",
                f.dearest[f.dearest.size() / 2], kGoalMs, f.dearest[f.dearest.size() / 2] / kGoalMs);
    std::printf("  %-42s %8d      goal 0", "bodies not asleep at 3 s, worst run", f.worstAwake);
    if (withBefore) std::printf("   before %d of %d", f.before.awake, f.before.bodies);
    std::printf("\n  %-42s %8s", "all asleep from, latest run", f.latestAsleep.c_str());
    if (withBefore) std::printf("            before %s", AsleepFrom(f.before).c_str());
    std::printf("\n  %-42s %8d      goal 0", "dropped more than 5 cm when woken, worst run", f.worstDropped);
    if (withBefore) std::printf("   before %d", f.before.droppedWhenWoken);
    std::printf("\n");
    std::printf("  %-42s %8d      goal 0\n", "bodies under the ground, worst run", f.worstUnder);
  }
  std::filesystem::remove(level);
  return 0;
}
