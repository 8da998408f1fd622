// Frame time of 3,000 building boxes plus the demo UI on the real GL renderer at the window size
// (540x960). Needs a display: run under xvfb-run -s "-screen 0 1080x1920x24" on a headless machine.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_brief.h"
#include "engine/app/sdl_window.h"
#include "engine/render/draw_batches.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/null_renderer.h"
#include "tools/render_demo/demo_scene.h"

namespace {
using namespace gf::engine;

constexpr int kColumns = 10, kFloors = 30;  // 3,000 boxes

void BuildTowerFrame(const gf::demo::DemoContent& content, FrameDescription& frame) {
  gf::demo::BuildDemoFrame(content, 0.5f, frame);
  frame.items.clear();
  frame.items.push_back({content.ground, content.groundMaterial, glm::mat4(1.f)});
  gf::demo::AddTower(content, kColumns, kFloors, frame);
  // Step back so the whole 60-unit tower is on screen and in the shadow map.
  frame.camera = CameraView::LookingAt({70.f, 45.f, -120.f}, {0.f, 28.f, 0.f}, 45.f);
  frame.light.shadowCenter = {0.f, 28.f, 0.f};
  frame.light.shadowRadius = 45.f;
}

void BM_GlFrame3000BoxesWithUi(benchmark::State& state) {
  auto window = SdlWindow::Create({.title = "render bench", .vsync = false});
  if (!window) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  auto renderer = GlRenderer::Create();
  if (!renderer) {
    state.SkipWithError(renderer.error().c_str());
    return;
  }
  auto content = gf::demo::LoadDemoContent(*renderer.value(), {});
  if (!content) {
    state.SkipWithError(content.error().c_str());
    return;
  }
  FrameDescription frame;
  BuildTowerFrame(content.value(), frame);
  frame.light.shadows = state.range(0) != 0;
  // Moving: one piece shifts every frame, so the shadow map must be redrawn each time (a piece
  // falling); still: nothing moves and the kept shadow map is reused.
  const bool moving = state.range(1) != 0;
  renderer.value()->SetOutputSize(window.value()->DrawableSize());
  for (int warm = 0; warm < 5; ++warm) renderer.value()->RenderFrame(frame);
  glFinish();

  std::vector<double> milliseconds;
  std::vector<WindowEvent> events;
  // CPU time of all threads (software GL shades on worker threads): the work per frame, which
  // unlike wall time does not depend on what else the machine is running.
  const auto processCpuSeconds = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  };
  const double cpuStart = processCpuSeconds();
  int frameIndex = 0;
  for (auto _ : state) {
    if (moving) frame.items[1].world[3].y += (++frameIndex % 2 ? 0.01f : -0.01f);
    const auto start = std::chrono::steady_clock::now();
    renderer.value()->RenderFrame(frame);
    glFinish();  // count the GPU's (llvmpipe's) work, not just the queueing
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    milliseconds.push_back(seconds * 1e3);
    window.value()->Present();
    events.clear();
    window.value()->PollEvents(events);
  }
  state.counters["cpu_ms_per_frame"] =
      (processCpuSeconds() - cpuStart) * 1e3 / std::max<std::size_t>(milliseconds.size(), 1);
  std::sort(milliseconds.begin(), milliseconds.end());
  const auto at = [&](double q) {
    return milliseconds[std::min(milliseconds.size() - 1, std::size_t(q * milliseconds.size()))];
  };
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["items"] = renderer.value()->LastFrameStats().drawItems;
  state.counters["batches"] = renderer.value()->LastFrameStats().batches;
  state.counters["ui_tris"] = renderer.value()->LastFrameStats().uiTriangles;
}
// Arguments: shadows (1 on, 0 off), a piece moving every frame (1) or all still (0).
BENCHMARK(BM_GlFrame3000BoxesWithUi)
    ->ArgNames({"shadows", "moving"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(gf::bench::Frames(300));

// The CPU side alone: sorting 3,000 items into batches, as both renderers do every frame.
void BM_BuildBatches3000(benchmark::State& state) {
  NullRenderer renderer;
  gf::demo::DemoContent content;
  content.box = renderer.CreateMesh(MakeBox());
  for (int i = 0; i < 4; ++i) content.floorMaterials.push_back(renderer.CreateMaterial({}));
  FrameDescription frame;
  gf::demo::AddTower(content, kColumns, kFloors, frame);
  BatchedItems batched;
  for (auto _ : state) {
    BuildDrawBatches(frame.items, batched);
    benchmark::DoNotOptimize(batched.batches.data());
  }
}
BENCHMARK(BM_BuildBatches3000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
using namespace gf::engine;

// A building of 3,000 unique pieces, as the building generator makes them: every piece its own
// small convex mesh (a box with its corners pushed about, so no two are alike), ten by ten by
// thirty, four floor materials.
struct UniqueBuilding {
  std::vector<Mesh> meshes;
  std::vector<PieceDef> pieces;
  std::vector<glm::mat4> restingWorlds;
};

// A small repeatable random source (0..1), so every run builds the same pieces.
struct PieceRandom {
  std::uint32_t state;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.f;
  }
};

Mesh JitteredBox(PieceRandom& random, float size) {
  glm::vec3 corners[8];
  for (int c = 0; c < 8; ++c) {
    const glm::vec3 sign(c & 1 ? 0.5f : -0.5f, c & 2 ? 0.5f : -0.5f, c & 4 ? 0.5f : -0.5f);
    const glm::vec3 push(random.Next() - 0.5f, random.Next() - 0.5f, random.Next() - 0.5f);
    corners[c] = (sign + push * 0.12f) * size;
  }
  // Faces as corner quads, counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  Mesh mesh;
  mesh.name = "piece";
  for (const auto& f : faces)
    for (const std::array<int, 3> tri : {std::array{f[0], f[1], f[2]}, std::array{f[0], f[2], f[3]}}) {
      const glm::vec3 a = corners[tri[0]], b = corners[tri[1]], c = corners[tri[2]];
      const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
      for (const glm::vec3& p : {a, b, c}) {
        mesh.indices.push_back(static_cast<std::uint32_t>(mesh.positions.size()));
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
      }
    }
  mesh.RecomputeBounds();
  return mesh;
}

UniqueBuilding MakeUniqueBuilding(const gf::demo::DemoContent& content) {
  UniqueBuilding b;
  PieceRandom random{11};
  constexpr float kPiece = 2.f, kGap = 0.08f;
  const float half = (kColumns - 1) * kPiece * 0.5f;
  b.meshes.reserve(kColumns * kColumns * kFloors);
  for (int f = 0; f < kFloors; ++f)
    for (int i = 0; i < kColumns; ++i)
      for (int k = 0; k < kColumns; ++k) {
        b.meshes.push_back(JitteredBox(random, kPiece - kGap));
        b.restingWorlds.push_back(glm::translate(
            glm::mat4(1.f), {i * kPiece - half, f * kPiece + kPiece * 0.5f, k * kPiece - half}));
      }
  for (std::size_t i = 0; i < b.meshes.size(); ++i)
    b.pieces.push_back(
        {&b.meshes[i], content.floorMaterials[(i / (kColumns * kColumns)) % content.floorMaterials.size()]});
  return b;
}

// Where a freed piece is `t` seconds after it was let go: thrown outwards, falling and tumbling.
glm::mat4 Falling(const glm::mat4& rest, std::size_t piece, float t) {
  const float angle = static_cast<float>(piece) * 2.399963f;  // golden angle: pieces fan out
  const glm::vec3 out(std::cos(angle), 0.f, std::sin(angle));
  glm::vec3 p = glm::vec3(rest[3]) + out * (3.f * t);
  p.y = std::max(1.f, p.y - 4.9f * t * t);
  return glm::rotate(glm::translate(glm::mat4(1.f), p), t * 3.f,
                     glm::normalize(out + glm::vec3(0.f, 1.f, 0.f)));
}

// The states of a 3,000-piece building in one run, so the ratios compare like with like: intact
// (nothing moves: the anchor), debris moving (one piece in 20 falling at any time), falling (every
// piece freed at once and all in the air: the worst moment) and shattered (every piece freed,
// lying where it fell), `state.range(0)` frames each.
void BM_GlFrameUniqueBuilding(benchmark::State& state) {
  auto window = SdlWindow::Create({.title = "render bench", .vsync = false});
  if (!window) {
    state.SkipWithError(window.error().c_str());
    return;
  }
  auto renderer = GlRenderer::Create();
  if (!renderer) {
    state.SkipWithError(renderer.error().c_str());
    return;
  }
  auto content = gf::demo::LoadDemoContent(*renderer.value(), {});
  if (!content) {
    state.SkipWithError(content.error().c_str());
    return;
  }
  const UniqueBuilding building = MakeUniqueBuilding(content.value());
  const PieceSetHandle set = renderer.value()->CreatePieceSet(building.pieces);
  if (!set) {
    state.SkipWithError("the piece set was refused");
    return;
  }
  FrameDescription frame;
  BuildTowerFrame(content.value(), frame);
  frame.items.resize(1);  // the ground; the building is the piece set
  frame.pieceSets.push_back(
      {set, building.restingWorlds, std::vector<std::uint8_t>(building.pieces.size(), 1)});
  PieceSetDraw& draw = frame.pieceSets.back();
  renderer.value()->SetOutputSize(window.value()->DrawableSize());

  // The states take turns, a few rounds each, so that a change in the machine's load (it is
  // shared) falls on all three alike; CPU time of all threads (software GL shades on worker
  // threads) is counted beside wall time, as it depends less on what else runs.
  constexpr int kRounds = 3;
  const int framesPerTurn = std::max(1, static_cast<int>(state.range(0)) / kRounds);
  constexpr int kStates = 4;
  const char* names[kStates] = {"intact", "debris", "falling", "shattered"};
  std::vector<double> ms[kStates];
  double cpuMs[kStates] = {}, mainCpuMs[kStates] = {};
  int drawCalls[kStates] = {}, shadowRedraws[kStates] = {}, layerRedraws[kStates] = {};
  std::vector<WindowEvent> events;
  const auto processCpuMs = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
  };
  // The calling thread alone: llvmpipe's vertex shading, set-up and binning run there.
  const auto threadCpuMs = [] {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
  };
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round)
      for (int phase = 0; phase < kStates; ++phase) {
        draw.worlds = building.restingWorlds;
        if (phase == 3)  // every piece freed, lying where it fell
          for (std::size_t i = 0; i < draw.worlds.size(); ++i)
            draw.worlds[i] = Falling(building.restingWorlds[i], i, 2.5f);
        for (int f = -5; f < framesPerTurn; ++f) {  // 5 frames settle each state in
          const float t = 0.05f + 0.016f * static_cast<float>(f + 5);
          if (phase == 1)  // one piece in 20 falls, a new group each second
            for (std::size_t i = static_cast<std::size_t>(t) % 20; i < draw.worlds.size(); i += 20)
              draw.worlds[i] = Falling(building.restingWorlds[i], i, std::fmod(t, 1.f) + 0.05f);
          if (phase == 2)
            for (std::size_t i = 0; i < draw.worlds.size(); ++i)
              draw.worlds[i] = Falling(building.restingWorlds[i], i, t);
          const double cpuStart = processCpuMs(), mainCpuStart = threadCpuMs();
          const auto start = std::chrono::steady_clock::now();
          renderer.value()->RenderFrame(frame);
          glFinish();
          const double frameMs =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          const double frameCpuMs = processCpuMs() - cpuStart, frameMainCpuMs = threadCpuMs() - mainCpuStart;
          window.value()->Present();
          events.clear();
          window.value()->PollEvents(events);
          if (f < 0) continue;
          ms[phase].push_back(frameMs);
          cpuMs[phase] += frameCpuMs;
          mainCpuMs[phase] += frameMainCpuMs;
          const RenderStats& stats = renderer.value()->LastFrameStats();
          drawCalls[phase] = stats.drawCalls;
          shadowRedraws[phase] += stats.shadowMapRedrawn;
          layerRedraws[phase] += stats.staticShadowRedrawn;
        }
      }
    state.SetIterationTime(0.001);
  }
  double median[kStates], cpu[kStates];
  for (int phase = 0; phase < kStates; ++phase) {
    std::sort(ms[phase].begin(), ms[phase].end());
    median[phase] = ms[phase][ms[phase].size() / 2];
    cpu[phase] = cpuMs[phase] / static_cast<double>(ms[phase].size());
    const std::string name = names[phase];
    state.counters[name + "_ms"] = median[phase];
    state.counters[name + "_p99_ms"] = ms[phase][std::min(ms[phase].size() - 1, ms[phase].size() * 99 / 100)];
    state.counters[name + "_cpu_ms"] = cpu[phase];
    state.counters[name + "_main_cpu_ms"] = mainCpuMs[phase] / static_cast<double>(ms[phase].size());
    state.counters[name + "_draw_calls"] = drawCalls[phase];
    state.counters[name + "_shadow_redraws"] = shadowRedraws[phase];
    state.counters[name + "_kept_layer_redraws"] = layerRedraws[phase];
  }
  state.counters["intact_budget_ms"] = 16.0;
  state.counters["debris_over_intact"] = median[1] / median[0];  // reach: at most 1.3
  state.counters["falling_over_intact"] = median[2] / median[0];
  state.counters["shattered_over_intact"] = median[3] / median[0];  // reach: at most 1.5
  state.counters["debris_over_intact_cpu"] = cpu[1] / cpu[0];
  state.counters["falling_over_intact_cpu"] = cpu[2] / cpu[0];
  state.counters["shattered_over_intact_cpu"] = cpu[3] / cpu[0];
}
BENCHMARK(BM_GlFrameUniqueBuilding)
    ->Arg(gf::bench::Frames(150))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
