// Frame time of 3,000 building boxes plus the demo UI on the real GL renderer at the window size
// (540x960). Needs a display: run under xvfb-run -s "-screen 0 1080x1920x24" on a headless machine.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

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
    ->Iterations(300);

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
