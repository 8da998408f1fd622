// Frame time of the showcase with a 3,000-box tower through the whole program path: the engine's
// frame, the scene presenter and the GL renderer, finished on the GPU each frame. Reports the
// median and the 99th percentile. Needs a display: xvfb-run -s "-screen 0 1080x1920x24".
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_files.h"
#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/app/window_run.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"
#include "tools/showcase/showcase_components.h"

namespace {
using namespace gf::engine;

constexpr int kColumns = 10, kFloors = 30;  // 3,000 boxes

// Swaps the showcase's 300-box tower for a 10 x 10 x 30 one of the same boxes and materials, and
// steps the front camera back so all of it is on screen.
bool BuildBigTower(Scene& scene) {
  SceneObject* tower = scene.FindPath("/Tower");
  if (!tower || tower->transform().children().empty()) return false;
  std::vector<const MeshRenderer*> samples;
  for (const Transform* floor : tower->transform().children())
    samples.push_back(floor->children().front()->object().Find<MeshRenderer>());
  for (const Transform* floor : tower->transform().children()) floor->object().Activate(false);
  constexpr float kPiece = 2.f, kGap = 0.08f;
  const float half = (kColumns - 1) * kPiece * 0.5f;
  for (int f = 0; f < kFloors; ++f) {
    SceneObject* floor = scene.CreateObject("Big_" + std::to_string(f), tower);
    floor->transform().SetLocalPosition({0.f, f * kPiece + kPiece * 0.5f, 0.f});
    const MeshRenderer* sample = samples[f % samples.size()];
    for (int i = 0; i < kColumns; ++i)
      for (int k = 0; k < kColumns; ++k) {
        SceneObject* box = scene.CreateObject("B", floor);
        box->transform().SetLocalPosition({i * kPiece - half, 0.f, k * kPiece - half});
        box->transform().SetLocalScale(glm::vec3(kPiece - kGap));
        auto* r = box->Attach<MeshRenderer>();
        r->mesh = sample->mesh;
        r->material = sample->material;
      }
  }
  SceneObject* front = scene.FindPath("/Cameras/Front");
  front->transform().SetPosition({70.f, 45.f, -120.f});
  front->Find<VirtualCamera>()->lookAtOffset = {0.f, 28.f, 0.f};
  return true;
}

void BM_ShowcaseFrame3000Boxes(benchmark::State& state) {
  auto session = WindowSession::Open({.title = "present bench", .vsync = false});
  if (!session) {
    state.SkipWithError(session.error().c_str());
    return;
  }
  const std::string settings = "/tmp/gf_present_bench_" + std::to_string(getpid()) + ".db";
  AppOptions options;
  options.headless = true;
  options.scene = "scenes/showcase.json";
  options.settingsPath = settings;
  // GF_BENCH_ASSETS: another asset folder (the showcase needs only scenes, materials, sprites).
  const char* assets = std::getenv("GF_BENCH_ASSETS");
  Engine engine(EngineConfig{.seed = 1, .assetRoot = assets ? assets : GF_ASSET_DIR, .echoLog = false});
  std::string error;
  const AppHooks hooks{.setUp = [](Engine&, const AppOptions&) { gf::showcase::RegisterShowcaseTypes(); }};
  if (!SetUpEngine(engine, options, hooks, error) || !BuildBigTower(*engine.activeScene())) {
    state.SkipWithError(("showcase: " + error).c_str());
    return;
  }
  WindowSession& s = *session.value();
  FrameDescription frame;
  s.renderer().SetOutputSize(s.window().DrawableSize());
  for (int warm = 0; warm < 30; ++warm) {  // the camera settles; GPU copies are made
    engine.RunFrame(1.f / 60.f);
    s.presenter().Present(engine, frame);
  }
  glFinish();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    engine.RunFrame(1.f / 60.f);
    s.presenter().Present(engine, frame);
    glFinish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    s.window().Present();
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["items"] = s.renderer().LastFrameStats().drawItems;
  gf::bench::RemoveSettingsDatabase(settings);
}
BENCHMARK(BM_ShowcaseFrame3000Boxes)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
