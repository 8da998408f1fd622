// The tenth level drawn through the game's own path (the scene presenter and the GL renderer) at
// the window size, its building in each state a fight takes it through, beside the 3,000
// instanced boxes that have long been the renderer's anchor, all in one run:
//
//   boxes_still / boxes_moving   the anchor: 3,000 instanced boxes, nothing moving / one moving
//   intact                       the level as it starts (the yardstick of the level's states)
//   orbit                        intact while the camera circles the tower, as the player does
//   debris                       one part in four broken open, a fifth of its pieces in the air at
//                                any time (a new group each second), the others where they stood
//   open                         every part broken open, every piece shown where it stood, still
//   falling                      every part broken open at once and every piece in the air
//   shattered                    every piece shown, lying where it fell
//
// GF_BENCH_PHASES=debris,falling runs only those states (for a profiler); GF_BENCH_ROUNDS=N takes N
// rounds of turns instead of 3; GF_BENCH_PICTURES=DIR saves a frame of each state there, and every
// frame of each state's first turn with GF_BENCH_PICTURES_ALL=1.
//
// The level is read from its scene file through the build list (build index 12), so what is
// measured is the level as it ships. Needs a display: xvfb-run -a -s "-screen 0 1080x1920x24".
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "bench/bench_brief.h"
#include "bench/bench_files.h"
#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/app/window_run.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/bitmap.h"
#include "engine/render/mesh_renderer.h"
#include "game/destruction/destructible_unit.h"
#include "game/destruction/solid_part.h"
#include "game/gatefire_setup.h"
#include "tools/render_demo/demo_scene.h"

namespace {
using namespace gf::engine;

constexpr const char* kTenthLevel = "12";   // build index of the tenth level
constexpr int kColumns = 10, kFloors = 30;  // the anchor's 3,000 boxes

// A released piece `t` seconds after it was let go: thrown out from the tower's axis, falling to
// the ground and tumbling (the physics is not run: every frame is the same work on every run).
struct FallingPiece {
  Transform* transform;
  glm::vec3 restPosition;
  glm::quat restRotation;
  glm::vec3 out;
};

void PlaceFalling(const FallingPiece& piece, float t, float groundY) {
  glm::vec3 p = piece.restPosition + piece.out * (2.f * t);
  p.y = std::max(groundY, p.y - 4.9f * t * t);
  const glm::quat spin = glm::angleAxis(t * 3.f, glm::normalize(piece.out + glm::vec3(0.f, 1.f, 0.f)));
  piece.transform->SetPosition(p);
  piece.transform->SetRotation(spin * piece.restRotation);
}

// The level's building: its parts' whole meshes and their pre-cut pieces, part by part.
struct Building {
  std::vector<MeshRenderer*> wholeMeshes;  // one per part (none for a part without one)
  std::vector<SceneObject*> pieceGroups;   // one per part
  std::vector<FallingPiece> pieces;
  std::vector<std::size_t> partOfPiece;
  float groundY = 0.f;
};

Building FindBuilding(Scene& scene) {
  Building b;
  glm::vec3 centre(0.f);
  std::vector<gf::game::SolidPart*> parts = scene.FindComponents<gf::game::SolidPart>();
  for (gf::game::SolidPart* part : parts) {
    b.wholeMeshes.push_back(part->object().Find<MeshRenderer>());
    b.pieceGroups.push_back(part->shatteredPartsParent.get());
    centre += part->transform().position();
  }
  if (!parts.empty()) centre /= static_cast<float>(parts.size());
  b.groundY = 1e9f;
  for (std::size_t p = 0; p < parts.size(); ++p)
    for (const auto& unit : parts[p]->shatteredPartList) {
      if (!unit) continue;
      Transform& t = unit->transform();
      glm::vec3 out = t.position() - centre;
      out.y = 0.f;
      out = glm::length(out) > 1e-3f ? glm::normalize(out) : glm::vec3(1.f, 0.f, 0.f);
      b.pieces.push_back({&t, t.position(), t.rotation(), out});
      b.partOfPiece.push_back(p);
      b.groundY = std::min(b.groundY, t.position().y);
    }
  return b;
}

// Breaks open every `every`-th part (0: none): its whole mesh hidden, its pieces shown, as a
// part's last solid hit does.
void BreakOpen(Building& b, std::size_t every) {
  for (std::size_t p = 0; p < b.wholeMeshes.size(); ++p) {
    const bool open = every > 0 && p % every == 0;
    if (b.wholeMeshes[p]) b.wholeMeshes[p]->SetEnabled(!open);
    if (b.pieceGroups[p]) b.pieceGroups[p]->Activate(open);
  }
}

void RestAll(Building& b) {
  for (const FallingPiece& piece : b.pieces) {
    piece.transform->SetPosition(piece.restPosition);
    piece.transform->SetRotation(piece.restRotation);
  }
}

// The calling thread alone: llvmpipe runs vertex shading, clipping, triangle set-up and binning
// there, and only rasterising and shading on its worker threads.
double ThreadCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

enum Phase { kBoxesStill, kBoxesMoving, kIntact, kOrbit, kDebris, kOpen, kFalling, kShattered, kPhases };
const char* const kPhaseNames[kPhases] = {"boxes_still", "boxes_moving", "intact",  "orbit",
                                          "debris",      "open",         "falling", "shattered"};
constexpr std::size_t kDebrisEveryPart = 4, kDebrisEveryPiece = 5;

// GF_BENCH_PICTURES=DIR saves each state's frame once, halfway through its first turn, as
// DIR/<state>.png: what the figures were measured on, to compare the look before and after a change.
// GF_BENCH_PICTURES_ALL=1 beside it saves every frame of the first turn (DIR/<state>_<frame>.png),
// to look for a piece that vanishes or pops in for a frame.
void SavePicture(Renderer& renderer, const char* folder, int phase, int frame = -1) {
  auto image = renderer.ReadOutput();
  const std::string suffix = frame < 0 ? "" : "_" + std::to_string(frame);
  if (image) SavePngFile(image.value(), std::string(folder) + "/" + kPhaseNames[phase] + suffix + ".png");
}

bool PhaseWanted(int phase) {
  const char* only = std::getenv("GF_BENCH_PHASES");
  if (!only) return true;
  const std::string list = std::string(",") + only + ",";
  return list.find(std::string(",") + kPhaseNames[phase] + ",") != std::string::npos;
}

void BM_GlFrameTenthLevel(benchmark::State& state) {
  auto session = WindowSession::Open({.title = "render bench", .vsync = false});
  if (!session) {
    state.SkipWithError(session.error().c_str());
    return;
  }
  WindowSession& s = *session.value();
  const std::string settings = "/tmp/gf_tenth_level_draw_" + std::to_string(getpid()) + ".db";
  AppOptions options;
  options.headless = true;
  options.scene = kTenthLevel;
  options.settingsPath = settings;
  Engine engine(EngineConfig{.seed = 7, .assetRoot = GF_ASSET_DIR, .echoLog = false});
  std::string error;
  const AppHooks hooks{.setUp = [](Engine& e, const AppOptions&) { gf::game::SetUpGatefire(e); }};
  if (!SetUpEngine(engine, options, hooks, error) || !engine.activeScene()) {
    state.SkipWithError(("tenth level: " + error).c_str());
    return;
  }
  FrameDescription levelFrame;
  s.renderer().SetOutputSize(s.window().DrawableSize());
  for (int f = 0; f < 90; ++f) engine.RunFrame(1.f / 60.f);  // the play camera has settled
  // From here the game stands still: only what each state moves moves.
  Building building = FindBuilding(*engine.activeScene());
  Camera* camera = Camera::Main(engine);
  if (building.pieces.empty() || !camera) {
    state.SkipWithError("tenth level: no building pieces or no camera");
    return;
  }
  const glm::vec3 cameraStart = camera->transform().position();
  const glm::quat cameraStartRotation = camera->transform().rotation();

  auto content = gf::demo::LoadDemoContent(s.renderer(), {});
  if (!content) {
    state.SkipWithError(content.error().c_str());
    return;
  }
  FrameDescription boxFrame;
  gf::demo::BuildDemoFrame(content.value(), 0.5f, boxFrame);
  boxFrame.items.clear();
  boxFrame.items.push_back({content.value().ground, content.value().groundMaterial, glm::mat4(1.f)});
  gf::demo::AddTower(content.value(), kColumns, kFloors, boxFrame);
  boxFrame.camera = CameraView::LookingAt({70.f, 45.f, -120.f}, {0.f, 28.f, 0.f}, 45.f);
  boxFrame.light.shadowCenter = {0.f, 28.f, 0.f};
  boxFrame.light.shadowRadius = 45.f;

  // The states take turns, a few rounds each, so a change in the shared machine's load falls on
  // all alike; CPU time of all threads (llvmpipe shades on worker threads) is counted beside wall
  // time, as it depends less on what else runs.
  // GF_BENCH_ROUNDS=N takes N rounds of turns the same length instead of 3: on a machine whose
  // speed swings from second to second, more turns make the medians and their ratios steadier.
  constexpr int kRounds = 3;
  const char* roundsWanted = std::getenv("GF_BENCH_ROUNDS");
  const int rounds = roundsWanted ? std::max(1, std::atoi(roundsWanted)) : kRounds;
  const int framesPerTurn = std::max(1, static_cast<int>(state.range(0)) / kRounds);
  std::vector<double> ms[kPhases];
  double cpuMs[kPhases] = {}, mainCpuMs[kPhases] = {}, fillMs[kPhases] = {};
  int drawCalls[kPhases] = {}, layerRedraws[kPhases] = {}, shadowRedraws[kPhases] = {}, pieces[kPhases] = {},
      hiddenPieces[kPhases] = {}, hiddenTriangles[kPhases] = {}, shadowPieces[kPhases] = {},
      earlyBatches[kPhases] = {};
  std::vector<WindowEvent> events;
  int frameIndex = 0;
  const char* pictures = std::getenv("GF_BENCH_PICTURES");
  const bool everyPicture = std::getenv("GF_BENCH_PICTURES_ALL") != nullptr;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round)
      for (int phase = 0; phase < kPhases; ++phase) {
        if (!PhaseWanted(phase)) continue;
        const bool level = phase >= kIntact;
        if (level) {
          camera->transform().SetPosition(cameraStart);
          camera->transform().SetRotation(cameraStartRotation);
          RestAll(building);
          BreakOpen(building, phase == kIntact || phase == kOrbit ? 0
                              : phase == kDebris                  ? kDebrisEveryPart
                                                                  : 1);
          if (phase == kShattered)
            for (const FallingPiece& piece : building.pieces) PlaceFalling(piece, 4.f, building.groundY);
        }
        for (int f = -5; f < framesPerTurn; ++f) {  // 5 frames settle each state in
          const float t = 0.05f + 0.016f * static_cast<float>(f + 5);
          if (phase == kBoxesMoving) boxFrame.items[1].world[3].y += (++frameIndex % 2 ? 0.01f : -0.01f);
          if (phase == kOrbit) {  // a quarter turn in 2.5 s round the tower's axis
            const glm::quat turn = glm::angleAxis(t * 0.6f, glm::vec3(0.f, 1.f, 0.f));
            camera->transform().SetPosition(turn * cameraStart);
            camera->transform().SetRotation(turn * cameraStartRotation);
          }
          if (phase == kDebris) {  // of the open parts' pieces a fifth fall, a new group each second
            std::size_t shown = 0;
            const std::size_t group = static_cast<std::size_t>(t) % kDebrisEveryPiece;
            for (std::size_t i = 0; i < building.pieces.size(); ++i)
              if (building.partOfPiece[i] % kDebrisEveryPart == 0 && shown++ % kDebrisEveryPiece == group)
                PlaceFalling(building.pieces[i], std::fmod(t, 1.f) + 0.05f, building.groundY);
          }
          if (phase == kFalling)
            for (const FallingPiece& piece : building.pieces) PlaceFalling(piece, t, building.groundY);
          const auto fillStart = std::chrono::steady_clock::now();
          if (level) s.presenter().Fill(engine, levelFrame);
          const double frameFillMs =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - fillStart).count();
          const double cpuStart = ProcessCpuMs(), mainCpuStart = ThreadCpuMs();
          const auto start = std::chrono::steady_clock::now();
          s.renderer().RenderFrame(level ? levelFrame : boxFrame);
          glFinish();  // llvmpipe's work counts, not just the queueing
          const double frameMs =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          const double frameCpuMs = ProcessCpuMs() - cpuStart, frameMainCpuMs = ThreadCpuMs() - mainCpuStart;
          if (pictures && round == 0 && f == framesPerTurn / 2) SavePicture(s.renderer(), pictures, phase);
          if (pictures && everyPicture && round == 0 && f >= 0) SavePicture(s.renderer(), pictures, phase, f);
          s.window().Present();
          events.clear();
          s.window().PollEvents(events);
          if (f < 0) continue;
          ms[phase].push_back(frameMs);
          cpuMs[phase] += frameCpuMs;
          mainCpuMs[phase] += frameMainCpuMs;
          fillMs[phase] += frameFillMs;
          const RenderStats& stats = s.renderer().LastFrameStats();
          drawCalls[phase] = stats.drawCalls;
          pieces[phase] = stats.pieces;
          hiddenPieces[phase] = stats.piecesHidden;
          hiddenTriangles[phase] = stats.pieceTrianglesHidden;
          shadowPieces[phase] = stats.movingShadowPieces;
          earlyBatches[phase] = stats.itemsBeforeMovingShadow;
          shadowRedraws[phase] += stats.shadowMapRedrawn;
          layerRedraws[phase] += stats.staticShadowRedrawn;
        }
      }
    state.SetIterationTime(0.001);
  }
  double median[kPhases], cpu[kPhases];
  for (int phase = 0; phase < kPhases; ++phase) {
    if (ms[phase].empty()) {
      median[phase] = cpu[phase] = 1.0;
      continue;
    }
    std::sort(ms[phase].begin(), ms[phase].end());
    const double frames = static_cast<double>(ms[phase].size());
    median[phase] = ms[phase][ms[phase].size() / 2];
    cpu[phase] = cpuMs[phase] / frames;
    const std::string name = kPhaseNames[phase];
    state.counters[name + "_ms"] = median[phase];
    state.counters[name + "_p99_ms"] = ms[phase][std::min(ms[phase].size() - 1, ms[phase].size() * 99 / 100)];
    state.counters[name + "_cpu_ms"] = cpu[phase];
    state.counters[name + "_main_cpu_ms"] = mainCpuMs[phase] / frames;
    state.counters[name + "_draw_calls"] = drawCalls[phase];
    state.counters[name + "_kept_layer_redraws"] = layerRedraws[phase];
    state.counters[name + "_shadow_redraws"] = shadowRedraws[phase];
    if (phase >= kIntact) {
      state.counters[name + "_pieces"] = pieces[phase];
      state.counters[name + "_hidden_pieces"] = hiddenPieces[phase];
      state.counters[name + "_hidden_triangles"] = hiddenTriangles[phase];
      state.counters[name + "_moving_shadow_pieces"] = shadowPieces[phase];
      state.counters[name + "_items_before_moving_shadow"] = earlyBatches[phase];
      state.counters[name + "_fill_ms"] = fillMs[phase] / frames;
    }
  }
  state.counters["building_pieces"] = static_cast<double>(building.pieces.size());
  // Triangles of the building whole and broken up: what the pieces' states cost in vertices.
  double wholeTriangles = 0.0, pieceTriangles = 0.0;
  for (MeshRenderer* mesh : building.wholeMeshes)
    if (mesh && mesh->mesh) wholeTriangles += mesh->mesh->mesh.indices.size() / 3.0;
  for (const FallingPiece& piece : building.pieces)
    if (auto* mesh = piece.transform->object().Find<MeshRenderer>(); mesh && mesh->mesh)
      pieceTriangles += mesh->mesh->mesh.indices.size() / 3.0;
  state.counters["building_whole_triangles"] = wholeTriangles;
  state.counters["building_piece_triangles"] = pieceTriangles;
  state.counters["intact_budget_ms"] = 16.0;
  state.counters["intact_over_budget"] = median[kIntact] / 16.0;  // reach: at most 1
  state.counters["intact_over_boxes_still"] = median[kIntact] / median[kBoxesStill];
  state.counters["boxes_moving_over_still"] = median[kBoxesMoving] / median[kBoxesStill];
  for (int phase : {kOrbit, kDebris, kOpen, kFalling, kShattered}) {
    if (ms[phase].empty() || ms[kIntact].empty()) continue;
    const std::string name = kPhaseNames[phase];
    // Reach: debris at most 1.3, open, falling and shattered at most 1.5; orbit as near 1 as may be.
    state.counters[name + "_over_intact"] = median[phase] / median[kIntact];
    state.counters[name + "_over_intact_cpu"] = cpu[phase] / cpu[kIntact];
  }
  gf::bench::RemoveSettingsDatabase(settings);
}
BENCHMARK(BM_GlFrameTenthLevel)
    ->Arg(gf::bench::Frames(150))
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
