/*
 * Assembles a small playable level from code and steps it by hand. The Add calls attach components
 * to a scene that is not yet running and set their fields; Start() then moves that scene into the
 * engine, and queued input and frames drive it from there. The part pointers are plain views: the
 * scene owns the objects, and the move keeps their addresses. Event lists are static and shared by
 * the worlds of one process, so each world clears them when it ends.
 */
#include "tests/player/player_world.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/event_manager.h"
#include "game/player/bullet.h"
#include "game/player/particle_controller.h"

namespace gf::game::testing {

GunSettings ShotGunSettings() {
  return {.gunType = GunTypes::ShotGun,
          .bulletType = ObjectTypes::PlayerBullet,
          .recoilAngle = 20.f,
          .hitDamage = 10.f,
          .bulletSpeed = 30.f,
          .fireRate = 0.1f,
          .bulletCapacite = 10,
          .spread = 12.f,
          .spreadStateCount = 3};
}

GunSettings SingleShotSettings(GunTypes type) {
  return {.gunType = type,
          .bulletType = ObjectTypes::PlayerBullet,
          .recoilAngle = 15.f,
          .hitDamage = 25.f,
          .bulletSpeed = 40.f,
          .fireRate = 0.1f,
          .bulletCapacite = 6,
          .spread = 30.f,
          .spreadStateCount = 2};
}

GunSettings Mp7Settings(int32_t bullets, float fireRate) {
  return {.gunType = GunTypes::Mp7,
          .bulletType = ObjectTypes::PlayerBullet,
          .recoilAngle = 9.f,
          .hitDamage = 5.f,
          .bulletSpeed = 35.f,
          .fireRate = fireRate,
          .bulletCapacite = bullets,
          .spread = 30.f,
          .spreadStateCount = 3};
}

PlayerWorld::PlayerWorld() {
  static int counter = 0;
  // The process id separates test programs running side by side and the counter separates worlds
  // within one, so no two share a settings file.
  settingsPath = std::filesystem::temp_directory_path() /
                 ("gf_player_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".db");
  // An earlier process with the same id may have left a file here; without it the store starts
  // with no saved values.
  std::filesystem::remove(settingsPath);
  settings = std::make_shared<engine::SettingsStore>(engine::SettingsStoreDef{.path = settingsPath});
  haptics = std::make_shared<engine::RecordingHaptics>();
  engine.services().Provide<engine::SettingsStore>(settings);
  engine.services().Provide<engine::Haptics>(haptics);
  input = engine.AddSystem(std::make_unique<QueuedInput>());
  engine.AddSystem(std::make_unique<engine::PhysicsSystem>());
  engine.AddSystem(std::make_unique<engine::TweenSystem>());
  building = std::make_unique<engine::Scene>(&engine, "level");
}

PlayerWorld::~PlayerWorld() {
  // Unload while the engine is whole, so disable hooks leave the static event lists empty.
  engine.scenes().ReplaceWith(std::make_unique<engine::Scene>(&engine, "empty"));
  // Comes after the unload, so that disable hooks run first; a listener left in the static lists
  // would be called from the next test's world.
  EventManager::ClearAll();
  std::filesystem::remove(settingsPath);
}

std::shared_ptr<engine::ObjectTemplate> PlayerWorld::BulletTemplate(ObjectTypes bulletType,
                                                                    float explosionForce,
                                                                    float explosionRadius) {
  auto holder = std::make_unique<engine::Scene>(&engine, "template");
  engine::SceneObject* root =
      holder->CreateObjectForBuild(bulletType == ObjectTypes::EnemyBullet ? "EnemyBullet" : "PlayerBullet");
  holder->CreateObjectForBuild("Model", root);
  auto* body = root->Attach<engine::RigidBody>();
  // A shot without gravity keeps its height, so a test can fire it level and know where it
  // strikes.
  body->gravity = false;
  body->mass = 0.1f;
  root->Attach<engine::SphereCollider>()->radius = 0.1f;
  auto* bullet = root->Attach<Bullet>();
  bullet->bulletType = bulletType;
  bullet->explosionForce = explosionForce;
  bullet->explosionRadius = explosionRadius;
  // `root` stays valid because the holder scene that owns it moves into the template. The counter
  // is shared with EffectTemplate, which keeps paths distinct within a world: AddStandardPool on a
  // new world makes test_bullet_0, test_bullet_1 and test_effect_2.
  auto t = std::make_shared<engine::ObjectTemplate>(
      "templates/test_bullet_" + std::to_string(templateCount_++), std::move(holder), root);
  templates_.push_back(t);
  return t;
}

std::shared_ptr<engine::ObjectTemplate> PlayerWorld::EffectTemplate(bool withController) {
  auto holder = std::make_unique<engine::Scene>(&engine, "template");
  engine::SceneObject* root = holder->CreateObjectForBuild("BulletHitParticle");
  if (withController) root->Attach<ParticleController>();
  auto t = std::make_shared<engine::ObjectTemplate>(
      "templates/test_effect_" + std::to_string(templateCount_++), std::move(holder), root);
  templates_.push_back(t);
  return t;
}

// Call this before AddPlayer, which reuses an existing base. The other way round, a second base
// would be made here and the game manager would hold one without the player.
void PlayerWorld::AddManagers() {
  movementBase = building->CreateObject("MovementBase");
  engine::SceneObject* managers = building->CreateObject("Managers");
  gameManager = managers->Attach<GameManager>();
  gameManager->movementBase = movementBase;
  levelManager = managers->Attach<LevelManager>();
  // The victory motion rises to 4, then bobs between 4 and 2. Its durations are 100 over the
  // speed, so 100 / 50 = 2 s for one way.
  levelManager->endLevelMinMaxHeight = {2.f, 4.f};
  levelManager->endLevelRotationSpeed = 25.f;  // a turn in 4 s
  levelManager->endLevelUpDownSpeed = 50.f;    // 2 s each way
  store = managers->Attach<StoreManager>();
  for (GunTypes g : {GunTypes::ShotGun, GunTypes::HammerShot, GunTypes::Mp7, GunTypes::Deagle})
    store->gunInfoList.push_back(GunInfo{.gunType = g});
}

ObjectPool* PlayerWorld::AddPool(int32_t pooledAmount, bool willGrow, std::vector<PoolEntryDef> entries) {
  engine::SceneObject* o = building->CreateObject("ObjectPool");
  pool = o->Attach<ObjectPool>();
  pool->pooledAmount = pooledAmount;
  pool->willGrow = willGrow;
  for (PoolEntryDef& e : entries) {
    PooledObjectInfo info;
    info.objectType = e.type;
    info.amountAtStart = e.amountAtStart;
    if (e.prefab) info.objectPrefab = {e.prefab->path(), e.prefab};
    pool->pooledObjectInfoList.push_back(std::move(info));
  }
  return pool;
}

// Player bullets get an explosion of force 50 and radius 3; enemy bullets keep the defaults of 0.
// With effectsReturn false the impact effects stay active, so a test can still count them later.
ObjectPool* PlayerWorld::AddStandardPool(int32_t pooledAmount, bool willGrow, bool effectsReturn) {
  return AddPool(pooledAmount, willGrow,
                 {{ObjectTypes::PlayerBullet, BulletTemplate(ObjectTypes::PlayerBullet, 50.f, 3.f)},
                  {ObjectTypes::EnemyBullet, BulletTemplate(ObjectTypes::EnemyBullet)},
                  {ObjectTypes::BulletHitParticle, EffectTemplate(effectsReturn)}});
}

void PlayerWorld::AddPlayer(glm::vec3 position, std::vector<GunSettings> guns) {
  if (!movementBase) movementBase = building->CreateObject("MovementBase");
  player = building->CreateObject("Player", movementBase);
  player->transform().SetPosition(position);
  player->Attach<engine::BoxCollider>()->SetSize({1.f, 2.f, 1.f});
  player->Attach<engine::RigidBody>()->kinematic = true;
  controller = player->Attach<PlayerController>();
  controller->movementBase = movementBase;
  controller->playerTotalHealth = 100.f;
  controller->recoverDelay = 1.f;
  controller->recoverPerSecond = 10.f;
  controller->playerPosMinMaxY = {0.f, 20.f};
  // The drag's length sets a speed: 100 px sideways turns 100 * 0.5 = 50 degrees per second, and
  // 2000 px up climbs 2000 * 0.01 = 20 units per second.
  controller->angularSensitivity = 0.5f;
  controller->verticalSensitivity = 0.01f;
  // Both thresholds are in hundreds of pixels, 20 px and 30 px here, and a drag of exactly that
  // length already counts.
  controller->minRotateDistance = 0.2f;
  controller->minVerticalMovementDistance = 0.3f;
  engine::SceneObject* gunObject = building->CreateObject("PlayerGun", player);
  gun = gunObject->Attach<PlayerGun>();
  engine::SceneObject* models = building->CreateObject("Models", gunObject);
  engine::SceneObject* muzzles = building->CreateObject("Muzzles", gunObject);
  // Each gun gets a model and a muzzle paired by name. Models start hidden, so one that shows
  // later was switched on by running code.
  for (const char* name : {"ShotGun", "HammerShot", "Mp7", "Deagle"}) {
    building->CreateObject(name, models)->Activate(false);
    building->CreateObject(std::string(name) + "Muzzle", muzzles)
        ->transform()
        .SetLocalPosition({0.f, 0.f, 1.f});
  }
  for (size_t i = 0; i < guns.size(); ++i) {
    // Each player gets its own copy of the settings, and the asset is handed over together with
    // its path.
    auto asset = std::make_shared<GunSettings>(guns[i]);
    gun->gunSettingsList.push_back({"guns/test_" + std::to_string(i) + ".json", asset});
  }
}

// Leaves `building` null, so an Add call after this has no scene to build in.
void PlayerWorld::Start() {
  engine.scenes().ReplaceWith(std::move(building));
  scene = engine.activeScene();
}

void PlayerWorld::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) engine.RunFrame(dt);
}

void PlayerWorld::BeginPlay() {
  EventManager::StartEvent(GameStates::InGame);
}

// Input takes effect in the next frame, so the action keeps its own copy of the position. Queued
// actions run in call order: Press and MoveTo before a single Frame() both land in that frame.
void PlayerWorld::Press(glm::vec2 at) {
  input->next.push_back([at](engine::InputState& in) { in.PointerDown(at); });
}
void PlayerWorld::MoveTo(glm::vec2 at) {
  input->next.push_back([at](engine::InputState& in) { in.PointerMove(at); });
}
void PlayerWorld::Release() {
  input->next.push_back([](engine::InputState& in) { in.PointerUp(); });
}
void PlayerWorld::Key(const std::string& name) {
  input->next.push_back([name](engine::InputState& in) { in.KeyDown(name); });
}

// Needs a pool from AddPool(). Looks through all entries of the kind and skips empty slots; a copy
// under an inactive parent does not count.
std::vector<engine::SceneObject*> PlayerWorld::ActiveCopies(ObjectTypes type) const {
  std::vector<engine::SceneObject*> out;
  for (const PooledObjectInfo& entry : pool->pooledObjectInfoList)
    if (entry.objectType == type)
      for (const auto& copy : entry.pooledList)
        if (copy && copy->IsActiveInTree()) out.push_back(copy.get());
  return out;
}

namespace {
// A record without a preset counts as no match instead of throwing.
int CountPresets(const nlohmann::json& records, const char* preset) {
  int n = 0;
  for (const auto& r : records)
    if (r.value("preset", "") == preset) ++n;
  return n;
}
}  // namespace

// A running total, since the world does not clear the records between calls.
int PlayerWorld::RigidPulses() const {
  return CountPresets(haptics->Records(), "RigidImpact");
}
int PlayerWorld::FailPulses() const {
  return CountPresets(haptics->Records(), "Failure");
}

}  // namespace gf::game::testing
