// Load times, headless (nothing drawn), each run in a fresh engine so that every asset of the
// level is read and built as at a launch:
//
// - BM_LevelLoad/N: the level at build index N, from the load request to the end of its first
//   frame (the scene built, every component created and started, one frame run), beside the
//   150 ms reach.
// - BM_LevelAfterLevel/N: the same with the level before it in the cycle running, as after the
//   next-level button: the old level is taken down inside the same request.
// - BM_LogoToFirstLevel: the game's own launch, a fresh player: the logo scene (build index 0)
//   from its start, its 1.5 s hold, the loading scene, its 1.5 s hold and the asynchronous load of
//   level 1, to the end of level 1's first frame. Frames run back to back at 1/60 s of game time,
//   so the holds cost only their frames' work: the figure is what the machine adds to the
//   3 s of holds the player watches, beside the 1 s reach.
//
//   build/release/bench/load/level_load_bench
//   build/release/bench/load/level_load_bench --benchmark_filter='LevelLoad/12'
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_brief.h"
#include "bench/bench_files.h"
#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/core/engine.h"
#include "engine/core/scene_manager.h"
#include "game/gatefire_setup.h"

namespace {
using namespace gf::engine;
using Clock = std::chrono::steady_clock;

constexpr float kFrameSeconds = 1.f / 60.f;
constexpr double kLevelReachMs = 150.0;
constexpr double kLaunchReachMs = 1000.0;
constexpr int kFirstLevelIndex = 3;
constexpr int kLevelCount = 10;
// Far more than the flow needs (3 s of holds is 180 frames); a run that gets no further fails.
constexpr int kMostFrames = 2000;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A fresh engine with the game set up, running `scene` headless, and its own empty settings (a
// new player: "LevelToLoad" 0, so the launch leads to level 1).
struct FreshGame {
  std::string settings = "/tmp/gf_level_load_bench_" + std::to_string(getpid()) + ".db";
  std::unique_ptr<Engine> engine;
  std::string error;

  bool Start(const std::string& scene) {
    gf::bench::RemoveSettingsDatabase(settings);
    engine = std::make_unique<Engine>(EngineConfig{.seed = 7, .assetRoot = GF_ASSET_DIR, .echoLog = false});
    AppOptions options;
    options.headless = true;
    options.scene = scene;
    options.settingsPath = settings;
    const AppHooks hooks{.setUp = [](Engine& e, const AppOptions&) { gf::game::SetUpGatefire(e); }};
    if (!SetUpEngine(*engine, options, hooks, error)) {
      if (error.empty()) error = "the scene did not load (see the log)";
      return false;
    }
    return true;
  }
  ~FreshGame() {
    engine.reset();
    gf::bench::RemoveSettingsDatabase(settings);
  }
};

// Runs frames until the scene at `buildIndex` has run one frame; false if it never does.
bool RunToFirstFrameOf(Engine& engine, int buildIndex) {
  for (int f = 0; f < kMostFrames; ++f) {
    const bool wasActive = engine.scenes().activeBuildIndex() == buildIndex && engine.activeScene();
    engine.RunFrame(kFrameSeconds);
    if (wasActive) return true;
  }
  return false;
}

void Report(benchmark::State& state, std::vector<double>& ms, double reachMs) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["worst_ms"] = ms.back();
  state.counters["reach_ms"] = reachMs;
  state.counters["median_over_reach"] = median / reachMs;
}

// Times one load request of the level at `index` to the end of its first frame, as the
// iteration's time; false (and the run marked failed) if the level never ran a frame.
bool TimeLoadOf(benchmark::State& state, Engine& engine, int index, std::vector<double>& ms) {
  const Clock::time_point start = Clock::now();
  engine.scenes().LoadScene(index);
  const bool reached = RunToFirstFrameOf(engine, index);
  const Clock::duration took = Clock::now() - start;
  if (!reached) {
    state.SkipWithError(
        ("load: level at build index " + std::to_string(index) + " never ran a frame").c_str());
    return false;
  }
  state.SetIterationTime(std::chrono::duration<double>(took).count());
  ms.push_back(Ms(took));
  return true;
}

void BM_LevelLoad(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  std::vector<double> ms;
  for (auto _ : state) {
    // The store scene (build index 2) stands before: it starts nothing by itself.
    FreshGame game;
    if (!game.Start("2")) {
      state.SkipWithError(("load: " + game.error).c_str());
      return;
    }
    game.engine->RunFrame(kFrameSeconds);
    if (!TimeLoadOf(state, *game.engine, index, ms)) return;
  }
  Report(state, ms, kLevelReachMs);
}
BENCHMARK(BM_LevelLoad)
    ->DenseRange(kFirstLevelIndex, kFirstLevelIndex + kLevelCount - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(gf::bench::Brief() ? 1 : 5);

// The next-level button's load: the level before it in the cycle is running (and has played a
// second), so the request also takes the old level down before the new one is built.
void BM_LevelAfterLevel(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const int before = index == kFirstLevelIndex ? kFirstLevelIndex + kLevelCount - 1 : index - 1;
  std::vector<double> ms;
  for (auto _ : state) {
    FreshGame game;
    if (!game.Start(std::to_string(before))) {
      state.SkipWithError(("load: " + game.error).c_str());
      return;
    }
    for (int f = 0; f < 60; ++f) game.engine->RunFrame(kFrameSeconds);
    if (!TimeLoadOf(state, *game.engine, index, ms)) return;
  }
  Report(state, ms, kLevelReachMs);
}
BENCHMARK(BM_LevelAfterLevel)
    ->DenseRange(kFirstLevelIndex, kFirstLevelIndex + kLevelCount - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(gf::bench::Brief() ? 1 : 5);

void BM_LogoToFirstLevel(benchmark::State& state) {
  std::vector<double> ms;
  int frames = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    FreshGame game;
    if (!game.Start("0")) {
      state.SkipWithError(("launch: " + game.error).c_str());
      return;
    }
    const int before = static_cast<int>(game.engine->time().framesDone);
    if (!RunToFirstFrameOf(*game.engine, kFirstLevelIndex)) {
      state.SkipWithError("launch: the logo scene never led to level 1");
      return;
    }
    const Clock::duration took = Clock::now() - start;
    frames = static_cast<int>(game.engine->time().framesDone) - before;
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    ms.push_back(Ms(took));
  }
  Report(state, ms, kLaunchReachMs);
  state.counters["frames"] = frames;
  state.counters["game_seconds"] = frames * kFrameSeconds;  // the holds the player watches
}
BENCHMARK(BM_LogoToFirstLevel)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(gf::bench::Brief() ? 1 : 5);

}  // namespace

BENCHMARK_MAIN();
