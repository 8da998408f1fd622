// Pooled bullets at scale, through the game's own pool and bullet template (templates/
// player_bullet.json) on the level's layers:
//   1. a bullet taken from the pool, fired and given back (with the physics brought in line after
//      each, as the next step does), in an empty world and beside 3,000 frozen bodies;
//   2. a request when the pool holds 50 copies and when it holds 5,000, every copy but the last in
//      use (the free one is the last a first-free search reaches);
//   3. the body underneath, in the physics world alone: switched off and on in place against the old
//      way (removed, then made again with its collider), beside 3,000 frozen bodies.
// Each figure is printed beside its anchor with the ratio. GF_BENCH_BRIEF=1 runs a few cycles only.
//
//   cmake --build build/release --target pool_bench -j5 && build/release/bench/pool/pool_bench
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_brief.h"
#include "bench/bench_files.h"
#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/gatefire_setup.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace gf::engine;
using gf::game::ObjectPool;
using gf::game::ObjectTypes;

constexpr int kFrozen = 3000;
constexpr float kPiece = 0.5f;  // frozen pieces touch face to face, as in a building

double Us(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// A block of pieces 30 wide and 20 deep, five floors high, 20 units off to the side of where the
// bullets fly (a pile that sags as it settles stays clear of them).
glm::vec3 PiecePosition(int i) {
  return {20.f + (i % 30) * kPiece, kPiece * 0.5f + (i / 600) * kPiece, ((i / 30) % 20) * kPiece};
}

// A level scene holding only the pool: `copies` player bullets made at start, no growth.
class PoolLevel {
 public:
  // `crowd` pieces stand in a block: frozen (a building) or, with `resting`, free and asleep on a
  // floor, touching their neighbours (a pile of debris: Bullet keeps a pair for every touch).
  PoolLevel(int copies, int crowd, bool resting = false) {
    const std::string stem = "/tmp/gf_pool_bench_" + std::to_string(getpid());
    scenePath_ = stem + ".json";
    settingsPath_ = stem + ".db";
    std::ofstream(scenePath_) << R"({ "objects": [ { "name": "ObjectPool", "components": [
      { "type": "ObjectPool", "pooledAmount": )"
                              << copies << R"(, "willGrow": false, "pooledObjectInfoList": [
        { "objectType": 1, "objectPrefab": { "template": "templates/player_bullet.json" } } ] } ] } ] })";
    AppOptions options;
    options.headless = true;
    options.scene = scenePath_;
    options.settingsPath = settingsPath_;
    const AppHooks hooks{.setUp = [](Engine& e, const AppOptions&) { gf::game::SetUpGatefire(e); }};
    std::string error;
    if (!SetUpEngine(engine, options, hooks, error)) {
      std::fprintf(stderr, "pool_bench: %s\n", error.c_str());
      std::exit(1);
    }
    engine.RunFrame(0.02f);  // the pool fills
    pool = ObjectPool::instance.get();
    physics = PhysicsSystem::Of(engine);
    Scene& scene = *engine.activeScene();
    SceneObject* building = scene.CreateObject("Building");
    if (resting) {
      SceneObject* floor = scene.CreateObject("Floor");
      floor->transform().SetPosition({0.f, -0.5f, 0.f});
      floor->Attach<BoxCollider>()->SetSize({200.f, 1.f, 200.f});
    }
    for (int i = 0; i < crowd; ++i) {
      SceneObject* piece = scene.CreateObject("Piece", building);
      piece->transform().SetPosition(PiecePosition(i));
      piece->Attach<BoxCollider>()->SetSize(glm::vec3(kPiece));
      auto* body = piece->Attach<RigidBody>();
      if (resting)
        body->SetSleep({.speed = 0.6f, .spinDeg = 45.f, .after = 0.3f});
      else
        body->SetConstraints(Freeze::All);
    }
    // Play until the pieces are still: frozen ones reach the broadphase's tree of still things,
    // free ones fall asleep.
    for (int f = 0; f < 50; ++f) engine.RunFrame(0.02f);
    for (int f = 0; resting && f < 3000 && physics->world().GetStats().awakeBodies > 0; ++f)
      engine.RunFrame(0.02f);
  }
  ~PoolLevel() {
    std::filesystem::remove(scenePath_);
    gf::bench::RemoveSettingsDatabase(settingsPath_);
  }

  // What a gun does with a bullet it took: place it at the muzzle and send it off.
  SceneObject* TakeAndFire(glm::vec3 at) {
    SceneObject* copy = pool->GetPooledObject(ObjectTypes::PlayerBullet);
    if (!copy) return nullptr;
    auto* bullet = copy->Find<gf::game::Bullet>();
    bullet->ResetBullet(at, {0.f, 0.f, 1.f});
    bullet->rb->SetVelocity({0.f, 0.f, 40.f});
    return copy;
  }

  Engine engine{EngineConfig{.seed = 7, .assetRoot = GF_ASSET_DIR, .echoLog = false}};
  ObjectPool* pool = nullptr;
  PhysicsSystem* physics = nullptr;

 private:
  std::string scenePath_, settingsPath_;
};

struct TakeFigures {
  double takeUs = 0, giveBackUs = 0, stepUs = 0;
  double quietStepUs = 0;  // the same frame with no bullet taken
};

// A volley, as a gun fires one: ten bullets taken, fired and synced, then the ten given back and
// synced (per bullet); then one frame of play, so what the world left to its next step (pairs to
// clean, trees to rebuild) is paid there and counted as the frame after. Without play between,
// the volleys follow each other at once: the work alone, with what it touches still in the cache
// (a frame of a 3,000-piece pile walks tens of thousands of pairs and leaves little there).
constexpr int kVolley = 10;

TakeFigures TakeAndGiveBack(int crowd, bool resting, int cycles, bool playBetween = true) {
  PoolLevel level(50, crowd, resting);
  std::vector<double> take, give, step;
  SceneObject* volley[kVolley] = {};
  for (int c = 0; c < cycles; ++c) {
    auto start = Clock::now();
    for (int b = 0; b < kVolley; ++b) volley[b] = level.TakeAndFire({2.f + 0.3f * b, 1.f, 0.f});
    level.physics->Sync();
    take.push_back(Us(start) / kVolley);
    start = Clock::now();
    for (SceneObject* copy : volley)
      if (copy) copy->Activate(false);
    level.physics->Sync();
    give.push_back(Us(start) / kVolley);
    if (!playBetween) continue;
    start = Clock::now();
    level.engine.RunFrame(0.02f);
    step.push_back(Us(start));
  }
  std::vector<double> quiet;
  for (int c = 0; c < cycles && playBetween; ++c) {
    const auto start = Clock::now();
    level.engine.RunFrame(0.02f);
    quiet.push_back(Us(start));
  }
  return {Median(take), Median(give), Median(step), Median(quiet)};
}

// Every copy but the last in use, each at its own place; then the last is requested and given back.
double RequestAmong(int copies, int cycles) {
  PoolLevel level(copies, 0);
  for (int i = 0; i + 1 < copies; ++i) level.TakeAndFire({(i % 100) * 2.f, 50.f + (i / 100) * 2.f, -20.f});
  // A few frames of play, as a level would have had: the broadphase tidies its tree of movers.
  for (int f = 0; f < 10; ++f) level.engine.RunFrame(0.02f);
  std::vector<double> us;
  for (int c = 0; c < cycles; ++c) {
    const auto start = Clock::now();
    SceneObject* copy = level.pool->GetPooledObject(ObjectTypes::PlayerBullet);
    level.physics->Sync();
    if (copy) copy->Activate(false);
    level.physics->Sync();
    us.push_back(Us(start));
  }
  return Median(us);
}

void PrintRatio(const char* what, double value, const char* anchorName, double anchor, const char* goal) {
  std::printf("%-52s %9.2f us   %-28s %9.2f us   ratio %6.2f   %s\n", what, value, anchorName, anchor,
              anchor > 0 ? value / anchor : 0.0, goal);
}

}  // namespace

int main() {
  const int cycles = gf::bench::Brief() ? 10 : 500;
  const int requestCycles = gf::bench::Brief() ? 20 : 2000;
  std::printf(
      "pool_bench: medians of %d volleys of %d and of %d requests (Release; a busy machine moves the "
      "microseconds)\n\n",
      cycles, kVolley, requestCycles);

  const TakeFigures empty = TakeAndGiveBack(0, false, cycles);
  const TakeFigures crowded = TakeAndGiveBack(kFrozen, false, cycles);
  const TakeFigures pile = TakeAndGiveBack(kFrozen, true, cycles);
  const TakeFigures emptyAtOnce = TakeAndGiveBack(0, false, cycles, false);
  const TakeFigures pileAtOnce = TakeAndGiveBack(kFrozen, true, cycles, false);
  std::printf("-- a pooled bullet taken, fired and given back, per bullet of a volley\n");
  PrintRatio("take + fire + sync, 3,000 frozen bodies", crowded.takeUs, "empty world", empty.takeUs,
             "(goal ~1x)");
  PrintRatio("give back + sync, 3,000 frozen bodies", crowded.giveBackUs, "empty world", empty.giveBackUs,
             "(goal ~1x)");
  PrintRatio("take + give back, 3,000 frozen bodies", crowded.takeUs + crowded.giveBackUs, "empty world",
             empty.takeUs + empty.giveBackUs, "(goal ~1x)");
  PrintRatio("the frame after, 3,000 frozen bodies", crowded.stepUs, "empty world", empty.stepUs, "");
  PrintRatio("the frame after, over a frame without a bullet", crowded.stepUs - crowded.quietStepUs,
             "the same in an empty world", empty.stepUs - empty.quietStepUs, "(goal ~1x)");
  PrintRatio("a frame without a bullet, 3,000 frozen bodies", crowded.quietStepUs, "empty world",
             empty.quietStepUs, "");
  PrintRatio("take + give back, 3,000 asleep in a pile", pile.takeUs + pile.giveBackUs, "empty world",
             empty.takeUs + empty.giveBackUs, "(goal ~1x)");
  PrintRatio("the same, volleys back to back, pile", pileAtOnce.takeUs + pileAtOnce.giveBackUs,
             "the same, empty world", emptyAtOnce.takeUs + emptyAtOnce.giveBackUs, "(goal ~1x)");
  PrintRatio("the frame after, 3,000 asleep in a pile", pile.stepUs, "a frame without a bullet",
             pile.quietStepUs, "(noise of a 6 ms frame)");
  PrintRatio("a frame without a bullet, 3,000 asleep in a pile", pile.quietStepUs, "empty world",
             empty.quietStepUs, "");

  const double at50 = RequestAmong(50, requestCycles);
  const double at5000 = RequestAmong(5000, requestCycles);
  std::printf("\n-- a request (take, give back, sync), every copy but the last in use\n");
  PrintRatio("request at 5,000 copies", at5000, "at 50 copies", at50, "(goal <= 2x)");
  return 0;
}
