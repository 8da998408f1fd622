// What sixteen enemies cost a frame: their per-frame work (the state machine, turning, firing,
// the health bar turned to the camera) every frame and their sight rays ten times a second, on a
// four-floor tower where some see the player and some are blocked. Printed beside the same sixteen
// rays cast straight through the physics world (no component look-ups): the bare-library anchor.
// Build with -DGF_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_files.h"
#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_system.h"
#include "game/enemies/enemy.h"
#include "game/gatefire_setup.h"
#include "game/player/player_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace gf;

constexpr int kFrames = 6000;       // 100 s of play at 60 frames a second
constexpr int kFramesPerSight = 6;  // ten sight tests a second at 60 frames a second
constexpr float kFrameSeconds = 1.f / 60.f;

double UsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * (v.size() - 1))];
}

}  // namespace

// With an argument, the same on another scene (a build index or a scene file): "4" times level 2's
// guards among its building's thousands of pieces.
int main(int argc, char** argv) {
  engine::AppOptions options;
  options.headless = true;
  options.scene = argc > 1 ? argv[1] : std::string(GF_BENCH_DIR) + "/sixteen_guards.json";
  options.settingsPath = "/tmp/gf_enemies_bench_" + std::to_string(getpid()) + ".db";
  engine::Engine engine(engine::EngineConfig{.assetRoot = GF_ASSET_DIR, .echoLog = false});
  engine::AppHooks hooks;
  hooks.setUp = [](engine::Engine& e, const engine::AppOptions&) { game::SetUpGatefire(e); };
  std::string error;
  if (!engine::SetUpEngine(engine, options, hooks, error)) {
    std::fprintf(stderr, "enemies_bench: %s\n", error.c_str());
    return 1;
  }
  engine.RunFrame(kFrameSeconds);
  // The level stays in Begin, so the enemies' own frame hook stands aside and the work below is
  // the only enemy work timed; their sight routines still run in the frames between.
  std::vector<game::Enemy*> enemies = engine.activeScene()->FindComponents<game::Enemy>();
  const engine::Camera* camera = engine::Camera::Main(engine);
  const game::PlayerController* player = engine.activeScene()->FindComponent<game::PlayerController>();
  engine::PhysicsWorld& world = engine::PhysicsSystem::Of(engine)->world();
  if (enemies.empty() || !camera || !player) {
    std::fprintf(stderr, "enemies_bench: the scene should hold enemies, a camera and a player\n");
    return 1;
  }
  for (game::Enemy* e : enemies) e->isEnemyTriggered = e->isPlayerDetected = true;  // start engaged

  std::vector<double> frameUs, sightFrameUs, rayUs, bareRayUs;
  int seen = 0, bareHits = 0;
  for (int frame = 0; frame < kFrames; ++frame) {
    engine.RunFrame(kFrameSeconds);
    const bool sightFrame = frame % kFramesPerSight == 0;
    const auto start = Clock::now();
    for (game::Enemy* e : enemies) {
      e->SearchingToPlayer();
      if (e->isAlive && e->characterCanvas)
        e->characterCanvas->transform().LookAt(camera->transform().position());
    }
    if (sightFrame) {
      const auto rays = Clock::now();
      for (game::Enemy* e : enemies) {
        e->CheckerRay();
        seen += e->isPlayerDetected;
      }
      rayUs.push_back(UsSince(rays));
    }
    const double us = UsSince(start);
    frameUs.push_back(us);
    if (sightFrame) {
      sightFrameUs.push_back(us);
      const auto bare = Clock::now();
      for (game::Enemy* e : enemies) {
        const glm::vec3 eye = e->EyePoint();
        const glm::vec3 to = player->transform().position() - eye;
        bareHits += world
                        .Raycast(eye, glm::normalize(to), game::Enemy::kSightRange,
                                 static_cast<uint32_t>(e->layerMask))
                        .has_value();
      }
      bareRayUs.push_back(UsSince(bare));
    }
  }

  double total = 0;
  for (double us : frameUs) total += us;
  const double meanMs = total / frameUs.size() / 1000.0;
  const double rayMedian = Percentile(rayUs, 0.5), bareMedian = Percentile(bareRayUs, 0.5);
  const int count = static_cast<int>(enemies.size());
  std::printf("%d enemies, %d frames (%.0f s), a sight test every %d frames; %.1f of %d see the player\n",
              count, kFrames, kFrames * kFrameSeconds, kFramesPerSight,
              static_cast<double>(seen) / rayUs.size(), count);
  std::printf("%-44s %10s %10s %10s\n", "", "mean", "median", "p99");
  std::printf("%-44s %8.4f ms %8.4f ms %8.4f ms\n", "enemy work per frame (logic + sight rays)", meanMs,
              Percentile(frameUs, 0.5) / 1000.0, Percentile(frameUs, 0.99) / 1000.0);
  std::printf("%-44s %10s %8.4f ms %8.4f ms\n", "a frame with every sight ray", "",
              Percentile(sightFrameUs, 0.5) / 1000.0, Percentile(sightFrameUs, 0.99) / 1000.0);
  std::printf("%-44s %10s %8.1f us %8.1f us\n", "the sight rays through the enemies", "", rayMedian,
              Percentile(rayUs, 0.99));
  std::printf("%-44s %10s %8.1f us %8.1f us   ratio %.2f (hits %d)\n", "the same rays, bare world (anchor)",
              "", bareMedian, Percentile(bareRayUs, 0.99), rayMedian / bareMedian, bareHits);
  gf::bench::RemoveSettingsDatabase(options.settingsPath);
  return 0;
}
