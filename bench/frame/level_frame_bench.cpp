// A level's steady frame, headless (logic and physics, nothing drawn): the gun fires a volley
// every 12 frames through the gate at the tower, so bullets fly, gates copy them, impacts and
// pooled effects come and go. After a warm-up (volleys have come back to the pool many times) each
// frame is timed and its heap allocations counted.
//
// Prints per frame: median, p99 and worst time beside the 4 ms budget of logic and physics on
// this machine (a phone core is about 0.4 of one here), and allocations and bytes (the aim: none)
// beside the count before they were taken out; Bullet's own requests on a line of their own (they
// go through its allocator to the engine's kept blocks, bullet_memory.h: the blocks those take new
// from the heap are operator new's, so they are in the count above too); and the copies the pool
// made while measured (a level's pool is sized so that it makes none). Only frames in play count:
// once the level is won, the frames after are said apart.
//
// GF_BENCH_ALLOC_STACKS=40 also prints the 40 most frequent call stacks of the counted
// allocations (names need the program's exported symbols; a build with -g and addr2line -i on the
// printed offsets shows the inlined callers too).
//
//   build/release/bench/frame/level_frame_bench
//   GF_BENCH_SCENE=4 build/release/bench/frame/level_frame_bench   # another build index or file
//   GF_BENCH_WARMUP=3600 build/release/bench/frame/level_frame_bench   # a minute of play first
//   GF_BENCH_FRAMES=3600 build/release/bench/frame/level_frame_bench   # a minute of play measured
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_brief.h"
#include "bench/bench_files.h"
#include "bench/frame/counting_allocator.h"
#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/physics/bullet_memory.h"
#include "game/flow/game_manager.h"
#include "game/gatefire_setup.h"
#include "game/player/object_pool.h"
#include "game/player/player_controller.h"

namespace {
using namespace gf::engine;

constexpr float kFrameSeconds = 1.f / 60.f;
// 15 s: volleys have come back to the pool many times. GF_BENCH_WARMUP=N frames for a longer one
// (what is left allocating after 15 s is first uses: an effect copy's first tint, a list's new most).
const int kWarmUpFrames = [] {
  const char* frames = std::getenv("GF_BENCH_WARMUP");
  return frames ? std::max(1, std::atoi(frames)) : gf::bench::Frames(900);
}();
constexpr double kBudgetMs = 4.0;
// 20 s measured; GF_BENCH_FRAMES=N frames for a longer run.
const int kMeasuredFrames = [] {
  const char* frames = std::getenv("GF_BENCH_FRAMES");
  return frames ? std::max(1, std::atoi(frames)) : gf::bench::Frames(1200);
}();

// One volley every 12 frames: press in the middle of the screen, release 4 frames later.
std::string WriteFiringScript(int frames) {
  const std::string path = "/tmp/gf_level_frame_bench_" + std::to_string(getpid()) + ".txt";
  std::ofstream out(path);
  for (int f = 10; f < frames; f += 12) out << f << " down 540 700\n" << f + 4 << " up\n";
  return path;
}

// The level's guards fire back; the player is kept at full health between frames so that the
// run stays in play (a lost level would show its panel, and a press there restarts the level).
class KeepPlayerAlive {
 public:
  explicit KeepPlayerAlive(Engine& engine) {
    Scene* scene = engine.activeScene();
    player_ = scene ? scene->FindComponent<gf::game::PlayerController>() : nullptr;
    if (!player_) return;
    for (const FieldInfo& field : player_->Type().fields)
      if (field.name == "playerCurrentHealth") health_ = static_cast<float*>(field.address(player_));
  }
  bool Refill() {
    if (!player_ || !health_) return false;
    *health_ = player_->playerTotalHealth;
    return player_->alive();
  }

 private:
  gf::game::PlayerController* player_ = nullptr;
  float* health_ = nullptr;
};

// Allocations a frame before the frame's own allocations were taken out (main at 370f267, this
// program, the same seed and script): the anchor each run is printed beside. Zero where unknown.
struct AllocationsBefore {
  const char* scene;
  double perFrame;
  double worstFrame;
};
constexpr AllocationsBefore kAllocationsBefore[] = {{"3", 25.3, 315}, {"4", 20.8, 241}, {"12", 37.3, 420}};

AllocationsBefore BeforeFor(const std::string& scene) {
  for (const AllocationsBefore& b : kAllocationsBefore)
    if (scene == b.scene) return b;
  return {"", 0, 0};
}

// Copies of each pooled kind. Copies made while frames are measured are the pool growing in
// play: each is a whole object built (many heap blocks); a level's pool is sized so that none is.
std::vector<size_t> PoolCopies() {
  std::vector<size_t> copies;
  if (gf::game::ObjectPool* pool = gf::game::ObjectPool::instance.get())
    for (const gf::game::PooledObjectInfo& entry : pool->pooledObjectInfoList)
      copies.push_back(entry.pooledList.size());
  return copies;
}

// The level is being played: begun by the first press, not yet won or lost.
bool LevelInPlay() {
  const gf::game::GameManager* manager = gf::game::GameManager::instance.get();
  return manager && manager->currentGameState == gf::game::GameStates::InGame;
}

// Kept out of line so a profiler can be told to look at measured frames only
// (valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*').
[[gnu::noinline]] void MeasuredFrame(Engine& engine) {
  engine.RunFrame(kFrameSeconds);
}

void BM_LevelSteadyFrame(benchmark::State& state) {
  const char* sceneChoice = std::getenv("GF_BENCH_SCENE");
  const std::string settings = "/tmp/gf_level_frame_bench_" + std::to_string(getpid()) + ".db";
  const int measured = static_cast<int>(state.max_iterations);
  AppOptions options;
  options.headless = true;
  options.scene = sceneChoice ? sceneChoice : "3";
  options.settingsPath = settings;
  options.inputScript = WriteFiringScript(kWarmUpFrames + measured + 60);
  Engine engine(EngineConfig{.seed = 7, .assetRoot = GF_ASSET_DIR, .echoLog = false});
  std::string error;
  const AppHooks hooks{.setUp = [](Engine& e, const AppOptions&) { gf::game::SetUpGatefire(e); }};
  if (!SetUpEngine(engine, options, hooks, error)) {
    state.SkipWithError(("level: " + error).c_str());
    return;
  }
  engine.RunFrame(kFrameSeconds);  // the scene starts
  KeepPlayerAlive keeper(engine);
  for (int f = 1; f < kWarmUpFrames; ++f) {
    keeper.Refill();
    engine.RunFrame(kFrameSeconds);
  }

  const std::vector<size_t> copiesBefore = PoolCopies();
  std::vector<double> ms;
  std::vector<std::uint64_t> allocations, bulletAllocations;
  std::vector<std::uint64_t> bulletFromHeap;
  std::uint64_t bytes = 0;
  int framesInPlay = 0;
  std::uint64_t allocationsOutOfPlay = 0;
  for (auto _ : state) {
    // The frame that wins the level (the scripted fire wins the first levels within a minute)
    // and those after it (the win panel, the next level's load) are not level frames: they are
    // timed, but counted apart.
    bool inPlay = keeper.Refill() && LevelInPlay();
    const gf::engine::BulletMemoryFigures bulletBefore = gf::engine::BulletMemory();
    const std::size_t stacksBefore = gf::bench::AllocationStacksKept();
    gf::bench::StartCountingAllocations();
    const auto start = std::chrono::steady_clock::now();
    MeasuredFrame(engine);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const gf::bench::AllocationCount count = gf::bench::StopCountingAllocations();
    const gf::engine::BulletMemoryFigures bulletAfter = gf::engine::BulletMemory();
    state.SetIterationTime(seconds);
    inPlay = inPlay && LevelInPlay();
    framesInPlay += inPlay;
    if (!inPlay) {
      allocationsOutOfPlay += count.allocations;
      gf::bench::ForgetAllocationStacksFrom(stacksBefore);
      continue;
    }
    ms.push_back(seconds * 1e3);
    allocations.push_back(count.allocations);
    bytes += count.bytes;
    bulletAllocations.push_back(bulletAfter.requests - bulletBefore.requests);
    bulletFromHeap.push_back(bulletAfter.fromHeap - bulletBefore.fromHeap);
  }
  if (ms.empty()) {
    state.SkipWithError("level: no frame was in play");
    return;
  }
  std::sort(ms.begin(), ms.end());
  const auto at = [&](double q) { return ms[std::min(ms.size() - 1, std::size_t(q * ms.size()))]; };
  struct Tally {
    std::uint64_t total = 0, worst = 0, framesAllocating = 0;
  };
  const auto tally = [](const std::vector<std::uint64_t>& perFrame) {
    Tally t;
    for (std::uint64_t a : perFrame) {
      t.total += a;
      t.worst = std::max(t.worst, a);
      t.framesAllocating += a > 0;
    }
    return t;
  };
  const auto [total, worst, framesAllocating] = tally(allocations);
  const Tally bullet = tally(bulletAllocations);
  const Tally bulletNew = tally(bulletFromHeap);
  const double frames = static_cast<double>(std::max<std::size_t>(ms.size(), 1));
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["worst_ms"] = ms.back();
  state.counters["budget_ms"] = kBudgetMs;
  state.counters["p99_over_budget"] = at(0.99) / kBudgetMs;
  state.counters["allocs_per_frame"] = static_cast<double>(total) / frames;
  state.counters["allocs_per_frame_goal"] = 0;  // a steady frame in play allocates nothing
  state.counters["worst_frame_allocs"] = static_cast<double>(worst);
  state.counters["frames_allocating"] = static_cast<double>(framesAllocating);
  const AllocationsBefore before = BeforeFor(options.scene);
  if (before.perFrame > 0) {
    state.counters["allocs_per_frame_before"] = before.perFrame;
    state.counters["allocs_over_before"] = static_cast<double>(total) / frames / before.perFrame;
    state.counters["worst_frame_allocs_before"] = before.worstFrame;
  }
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / frames;
  state.counters["bullet_requests_per_frame"] = static_cast<double>(bullet.total) / frames;
  state.counters["bullet_allocs_per_frame"] = static_cast<double>(bulletNew.total) / frames;
  std::fprintf(
      stderr,
      "bullet allocations a frame: %.4f (goal 0; %llu in %zu frames, %llu frames allocating, most in "
      "one frame %llu); Bullet's requests a frame %.2f (most in one frame %llu), the rest served "
      "by kept blocks, which hold %.0f KB\n",
      static_cast<double>(bulletNew.total) / frames, static_cast<unsigned long long>(bulletNew.total),
      ms.size(), static_cast<unsigned long long>(bulletNew.framesAllocating),
      static_cast<unsigned long long>(bulletNew.worst), static_cast<double>(bullet.total) / frames,
      static_cast<unsigned long long>(bullet.worst),
      static_cast<double>(gf::engine::BulletMemory().keptBytes) / 1024.);
  state.counters["frames_in_play"] = framesInPlay;
  if (framesInPlay < measured)
    std::fprintf(stderr,
                 "the level ended after %d of the %d measured frames: the figures above are its "
                 "frames in play; the %d from the winning one on allocated %llu times (the win, the "
                 "next level's load)\n",
                 framesInPlay, measured, measured - framesInPlay,
                 static_cast<unsigned long long>(allocationsOutOfPlay));
  const std::vector<size_t> copiesAfter = PoolCopies();
  size_t grown = 0;
  std::fprintf(stderr, "pool copies by entry (made in the measured frames):");
  for (size_t i = 0; i < copiesAfter.size(); ++i) {
    const size_t made = copiesAfter[i] - (i < copiesBefore.size() ? copiesBefore[i] : 0);
    grown += made;
    std::fprintf(stderr, " %zu(+%zu)", copiesAfter[i], made);
  }
  std::fprintf(stderr, "\n");
  state.counters["pool_copies_made"] = static_cast<double>(grown);
  if (const gf::bench::AllocationSplit split = gf::bench::SplitAllocationStacks();
      split.physics + split.elsewhere) {
    state.counters["allocs_per_frame_physics"] = static_cast<double>(split.physics) / frames;
    state.counters["allocs_per_frame_elsewhere"] = static_cast<double>(split.elsewhere) / frames;
  }
  gf::bench::PrintAllocationStacks(stderr);
  gf::bench::RemoveSettingsDatabase(settings);
  std::filesystem::remove(options.inputScript);
}
BENCHMARK(BM_LevelSteadyFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kMeasuredFrames);

}  // namespace

BENCHMARK_MAIN();
