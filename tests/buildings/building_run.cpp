/*
 * Runs a building scene from a changed copy of a fixture and gives tests its parts, its pieces and
 * bullets from the pool. The constructor writes the copy first and then has RangeRun load it; a
 * hook before the load stores the test meshes and copies the random generator. Lookups go by path
 * below the building's parts, while bullets come from the pool's global instance, so firing needs
 * a scene that has loaded. The copy lives as long as the run and is deleted after it.
 */
#include "tests/buildings/building_run.h"

#include <unistd.h>

#include <cassert>
#include <filesystem>
#include <fstream>

#include "engine/physics/rigid_body.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/render_assets.h"
#include "game/player/object_pool.h"

namespace gf::game::testing {

namespace {

// The fixtures' thin meshes: a glass pane 0.1 thick and its shards.
void PutFixtureMeshes(engine::Engine& e) {
  e.assets().Put(engine::MeshAsset::kAssetKind, "test/pane",
                 engine::MakeMeshAsset(engine::MakeBox({1.6f, 1.2f, 0.1f})));
  // A shard has the pane's height and thickness and a quarter of its width, so four side by side
  // fill 1.6.
  e.assets().Put(engine::MeshAsset::kAssetKind, "test/shard",
                 engine::MakeMeshAsset(engine::MakeBox({0.4f, 1.2f, 0.1f})));
}

// The fixture with the manager's fields changed, as a file of its own.
std::string WriteVariant(const std::string& fixture, const std::map<std::string, float>& changes) {
  std::ifstream in(std::filesystem::path(GF_SOURCE_DIR) / fixture);
  nlohmann::json scene = nlohmann::json::parse(in);
  // A change is written only to the BuildingManager of a top-level object named "Building". A
  // field the fixture leaves out is added; without such an object the changes are dropped
  // silently.
  for (auto& object : scene["objects"])
    if (object["name"] == "Building")
      for (auto& component : object["components"])
        if (component["type"] == "BuildingManager")
          for (const auto& [field, value] : changes) component[field] = value;
  // The process id keeps test processes running side by side apart, and the counter keeps apart
  // the runs within one process.
  static int counter = 0;
  const auto path = std::filesystem::temp_directory_path() /
                    ("gf_building_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".json");
  std::ofstream(path) << scene.dump();
  return path.string();
}

}  // namespace

BuildingRun::BuildingRun(const Changes& changes, const std::string& fixture)
    : scenePath(WriteVariant(fixture, changes)) {
  run = std::make_unique<RangeRun>(RangeRunDef{.scene = scenePath, .beforeLoad = [this](engine::Engine& e) {
                                                 PutFixtureMeshes(e);
                                                 randomBeforeLoad = e.random();
                                               }});
}

BuildingRun::~BuildingRun() {
  // The run goes first, so the scene file is still there for as long as anything in the run
  // exists.
  run.reset();
  std::filesystem::remove(scenePath);
}

SolidPart* BuildingRun::Part(const std::string& partPath) const {
  return run->Get<SolidPart>(std::string(kParts) + "/" + partPath + "/Solid/Mesh");
}

engine::SceneObject* BuildingRun::Pieces(const std::string& partPath) const {
  return run->Find(std::string(kParts) + "/" + partPath + "/Pieces");
}

Bullet* BuildingRun::Fire(ObjectTypes kind, const glm::vec3& from, const glm::vec3& direction, float damage,
                          float speed) {
  engine::SceneObject* copy = ObjectPool::instance->GetPooledObject(kind);
  assert(copy && "the fixture's pool grows, so it always has a bullet");
  auto* bullet = copy->Find<Bullet>();
  bullet->ResetBullet(from, direction);
  bullet->damage = damage;
  // The direction is scaled as it is, so it must have unit length for `speed` to be the bullet's
  // speed.
  bullet->rb->SetVelocity(direction * speed);
  return bullet;
}

Bullet* BuildingRun::Hit(ObjectTypes kind, const glm::vec3& from, const glm::vec3& direction, float damage) {
  Bullet* bullet = Fire(kind, from, direction, damage);
  // Twelve frames are 0.2 s, in which a bullet at the default speed of 30 covers 6 units; start it
  // nearer to the target than that.
  run->Frames(12);
  return bullet;
}

}  // namespace gf::game::testing
