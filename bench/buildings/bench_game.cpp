/*
 * Runs the game without a window for the building benchmarks and gives them timed operations on
 * it. A BenchGame sets up the engine, Load brings in a scene and runs its first frame, and Steps,
 * Fire and Parts then work on that scene. EveryPieceABody prepares a changed copy of the level for
 * Load, and AddBigWall adds a second building to a level already loaded. Temporary files carry the
 * process id, so benchmarks running at the same time do not share them.
 */
#include "bench/buildings/bench_game.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "bench/bench_files.h"
#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_system.h"
#include "engine/render/mesh_pack.h"
#include "engine/render/mesh_renderer.h"
#include "game/destruction/building_manager.h"
#include "game/destruction/debris_settling.h"
#include "game/destruction/solid_part.h"
#include "game/flow/event_manager.h"
#include "game/gatefire_setup.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"
#include "tools/building_generator/convex_cut.h"
#include "tools/building_generator/piece_seeds.h"

namespace gf::bench {

namespace {
// Level 9's tower: 2,969 pieces, the closest to the 3,000 the goals are set for.
const std::string kLevel = std::string(GF_ASSET_DIR) + "/scenes/level_9.json";
}  // namespace

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sorts its own copy, so the caller's samples keep their order. With an even count the upper
// middle is taken: 1, 2, 3, 10 gives a median of 3 and a maximum of 10. At least one sample is
// needed.
Figures Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

std::string EveryPieceABody() {
  std::ifstream in(kLevel);
  nlohmann::json level = nlohmann::json::parse(in);
  for (auto& object : level["objects"])
    if (object.contains("components"))
      for (auto& component : object["components"])
        if (component["type"] == "BuildingManager") component["rigidbodyChance"] = 100;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("gf_building_bench_" + std::to_string(getpid()) + ".json"))
          .string();
  // The temporary stream closes at the end of this statement, so the file is written out before
  // its path is returned.
  std::ofstream(path) << level.dump();
  return path;
}

// The settings path is named by process and not by seed, so two games alive at once in one process
// would share a database; the benchmarks make them one after another.
BenchGame::BenchGame(uint32_t seed)
    : settings(std::filesystem::temp_directory_path() /
               ("gf_building_bench_" + std::to_string(getpid()) + ".db")),
      engine(engine::EngineConfig{.seed = seed, .assetRoot = GF_ASSET_DIR, .echoLog = false}) {
  engine::AppOptions options;
  options.headless = true;
  options.settingsPath = settings.string();
  engine::AppHooks hooks;
  hooks.setUp = [](engine::Engine& e, const engine::AppOptions&) { game::SetUpGatefire(e); };
  std::string error;
  if (!engine::SetUpEngine(engine, options, hooks, error)) std::fprintf(stderr, "%s\n", error.c_str());
  physics = engine::PhysicsSystem::Of(engine);
}

// Members are destroyed after this body, so the engine is still whole while the scene is swapped
// for an empty one. The event manager belongs to no single game, so it is cleared here before the
// next game in the same process starts.
BenchGame::~BenchGame() {
  engine.scenes().ReplaceWith(std::make_unique<engine::Scene>(&engine, "empty"));
  game::EventManager::ClearAll();
  gf::bench::RemoveSettingsDatabase(settings);
}

double BenchGame::Load(const std::string& path) {
  const auto start = Clock::now();
  engine.scenes().LoadScenePathNow(path);
  engine.RunFrame(kFrame);
  return MsSince(start);
}

engine::Scene& BenchGame::scene() {
  return *engine.activeScene();
}

// Looks under the tower alone: a wall from AddBigWall stands under its own root and is not among
// these. The scene must have a /Tower object.
std::vector<game::SolidPart*> BenchGame::Parts() {
  std::vector<game::SolidPart*> parts;
  scene().FindPath("/Tower")->FindAllInChildren(parts, true);
  return parts;
}

// Calls the physics system directly, so no game logic or frame work is timed. A step is 0.02 s, so
// 50 of them make one second of physics. `n` must be at least 1 for Summarise.
Figures BenchGame::Steps(int n) {
  std::vector<double> ms;
  for (int i = 0; i < n; ++i) {
    const auto start = Clock::now();
    physics->OnFixedStep(engine, kStep);
    ms.push_back(MsSince(start));
  }
  return Summarise(ms);
}

game::Bullet* BenchGame::Fire(glm::vec3 from, glm::vec3 direction, float damage) {
  auto* bullet =
      game::ObjectPool::instance->GetPooledObject(game::ObjectTypes::PlayerBullet)->Find<game::Bullet>();
  // Damage and velocity are set after the reset, so these values are the ones that stand.
  // `direction` should have unit length: half that length would fly at 30 units/s.
  bullet->ResetBullet(from, direction);
  bullet->damage = damage;
  bullet->rb->SetVelocity(direction * 60.f);
  return bullet;
}

// Needs a loaded level with a /Tower. The wall hangs under BenchBuilding/Parts/Walls as BigWall,
// with the whole mesh under Solid and the cut chunks under Pieces; the other groups are left
// empty.
game::SolidPart* AddBigWall(BenchGame& g, int pieces) {
  engine::Scene& s = g.scene();
  engine::SceneObject* root = s.CreateObject("BenchBuilding");
  engine::SceneObject* parts = s.CreateObject("Parts", root);
  s.CreateObject("AlwaysSolid", root);
  for (const char* group : {"Glass", "Pillars", "Floors"}) s.CreateObject(group, parts);
  engine::SceneObject* walls = s.CreateObject("Walls", parts);
  engine::SceneObject* part = s.CreateObject("BigWall", walls);
  // The region reaches 1.5 below its centre, so a height of 1.5 puts the wall's foot at y = 0.
  part->transform().SetPosition({12.f, 1.5f, -6.f});
  engine::SceneObject* solid = s.CreateObject("Mesh", s.CreateObject("Solid", part));
  engine::SceneObject* group = s.CreateObject("Pieces", part);
  const tools::Region region{{-3.f, -1.5f, -0.15f}, {3.f, 1.5f, 0.15f}, {}};
  // Writes a one-mesh pack and parses it back in memory, which turns the generator's polygon mesh
  // into the asset type a renderer takes.
  auto meshOf = [](engine::PolygonMesh mesh) {
    std::string error;
    return engine::ParseMeshPack(engine::WriteMeshPack({std::move(mesh)}, error), "bench").value()[0];
  };
  auto* wholeRenderer = solid->Attach<engine::MeshRenderer>();
  wholeRenderer->mesh.asset = meshOf(tools::WholeRegion(region).mesh);
  // A constant, not the game's seed, so runs with different seeds still break the same wall.
  tools::PieceSeeds seeds(3);
  for (tools::Cell& cell : tools::CutRegion(region, seeds.Make(region, pieces, tools::CutStyle::Chunks))) {
    engine::SceneObject* piece = s.CreateObject("Piece", group);
    piece->transform().SetLocalPosition(cell.centroid);
    tools::Inset(cell, 0.01f);  // as the generator cuts
    // Makes the mesh local to its piece, which stands at the centroid: with a centroid at x = 1.0,
    // a vertex at 1.2 is stored as 0.2.
    tools::Offset(cell.mesh, -cell.centroid);
    piece->Attach<engine::MeshRenderer>()->mesh.asset = meshOf(std::move(cell.mesh));
  }
  // The level's debris settings, and the manager last: it finds its groups when it is made.
  if (const auto* level = g.scene().FindPath("/Tower")->Find<game::DebrisSettling>()) {
    auto* settling = root->Attach<game::DebrisSettling>();
    settling->sleepSpeed = level->sleepSpeed;
    settling->sleepSpinDeg = level->sleepSpinDeg;
    settling->sleepAfter = level->sleepAfter;
    settling->linearDamping = level->linearDamping;
    settling->angularDamping = level->angularDamping;
  }
  auto* manager = root->Attach<game::BuildingManager>();
  manager->rigidbodyChance = 100.f;
  manager->wallsSolidHealth = 1.f;
  // One point a piece, so the total follows the count: 300 pieces give 300. These values are set
  // before the frame below, which does the set-up.
  manager->wallsShatteredTotalHealth = static_cast<float>(pieces);
  manager->wallMass = 2.f;
  g.engine.RunFrame(kFrame);  // the set-up
  // No SolidPart is attached in this function; it comes from the building's set-up, so the lookup
  // has to follow that frame.
  return solid->Find<game::SolidPart>();
}

}  // namespace gf::bench
