#pragma once
// A level scene built in code for the player tests: physics, tweens, stored settings and recorded
// haptics; the managers the player reads; a pool with bullet and impact templates made in code;
// and the player with its gun (four models, four muzzles) under a movement base.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/object_template.h"
#include "engine/physics/physics_system.h"
#include "engine/services/recording_haptics.h"
#include "engine/services/settings_store.h"
#include "engine/tween/tween_system.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/player/gun_settings.h"
#include "game/player/object_pool.h"
#include "game/player/player_controller.h"
#include "game/player/player_gun.h"
#include "game/ui/store_manager.h"

namespace gf::game::testing {

// Runs queued input actions at the start of the next frame, where input sources feed the engine.
class QueuedInput : public engine::EngineSystem {
 public:
  std::vector<std::function<void(engine::InputState&)>> next;
  void OnBeginFrame(engine::Engine& e) override {
    for (auto& action : next) action(e.input());
    next.clear();
  }
};

struct PoolEntryDef {
  ObjectTypes type;
  std::shared_ptr<engine::ObjectTemplate> prefab;
  int32_t amountAtStart = -1;  // the pool's pooledAmount
};

GunSettings ShotGunSettings();  // 10 bullets, 3 spread states, spread 12
GunSettings SingleShotSettings(GunTypes type);
GunSettings Mp7Settings(int32_t bullets, float fireRate);

class PlayerWorld {
 public:
  PlayerWorld();
  ~PlayerWorld();

  engine::Engine engine{engine::EngineConfig{.seed = 7, .echoLog = false}};
  std::filesystem::path settingsPath;
  std::shared_ptr<engine::SettingsStore> settings;
  std::shared_ptr<engine::RecordingHaptics> haptics;
  QueuedInput* input = nullptr;

  // The scene being built; it starts running at Start().
  std::unique_ptr<engine::Scene> building;
  engine::Scene* scene = nullptr;  // the running scene after Start()

  // Templates (prototypes in holder scenes that never run).
  std::shared_ptr<engine::ObjectTemplate> BulletTemplate(ObjectTypes bulletType, float explosionForce = 0.f,
                                                         float explosionRadius = 0.f);
  // With a controller the effect returns itself; without one it stays out until deactivated.
  std::shared_ptr<engine::ObjectTemplate> EffectTemplate(bool withController = true);

  // Scene parts, made in the building scene.
  engine::SceneObject* movementBase = nullptr;
  engine::SceneObject* player = nullptr;
  GameManager* gameManager = nullptr;
  LevelManager* levelManager = nullptr;
  StoreManager* store = nullptr;
  ObjectPool* pool = nullptr;
  PlayerController* controller = nullptr;
  PlayerGun* gun = nullptr;

  void AddManagers();
  ObjectPool* AddPool(int32_t pooledAmount, bool willGrow, std::vector<PoolEntryDef> entries);
  // A pool serving player bullets, enemy bullets and impact effects.
  ObjectPool* AddStandardPool(int32_t pooledAmount, bool willGrow, bool effectsReturn = true);
  // The player at `position` under a base at the origin; `guns` fills gunSettingsList in order.
  void AddPlayer(glm::vec3 position, std::vector<GunSettings> guns);

  void Start();
  void Frames(int n, float dt = 1.f / 60.f);
  void Frame(float dt = 1.f / 60.f) { Frames(1, dt); }
  void BeginPlay();  // raises InGame as the first press would
  void Press(glm::vec2 at);
  void MoveTo(glm::vec2 at);
  void Release();
  void Key(const std::string& name);

  std::vector<engine::SceneObject*> ActiveCopies(ObjectTypes type) const;
  int RigidPulses() const;
  int FailPulses() const;

 private:
  std::vector<std::shared_ptr<engine::ObjectTemplate>> templates_;
  int templateCount_ = 0;
};

}  // namespace gf::game::testing
