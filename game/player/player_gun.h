#pragma once
// The player's gun: copies the equipped gun's settings at start, shows its model, picks its muzzle,
// fires on each release in the gun's pattern, and switches itself off when the level is won or lost.
//
// Object shape: child 0 the model holder (one child per gun, store order; the recoil turns the
// holder), child 1 the muzzle holder (one child per gun; its forward is where bullets fly).
#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/flow/game_states.h"
#include "game/player/gun_settings.h"
#include "game/player/object_types.h"
#include "game/shared/gun_damage_tuning.h"
#include "game/shared/gun_types.h"

namespace gf::game {

class Bullet;

class PlayerGun : public engine::Component, public GunDamageTuning {
  GF_COMPONENT(PlayerGun)
 public:
  static constexpr float kRecoilSeconds = 0.15f;     // each way of a single-shot recoil
  static constexpr float kMp7KickSeconds = 0.05f;    // each of the three burst kicks
  static constexpr float kMp7ReturnSeconds = 0.15f;  // swing back after the kicks
  static constexpr float kFollowSpeedFactor = 0.4f;  // bullet-follow target speed / bullet speed

  std::vector<engine::AssetRef<GunSettings>> gunSettingsList;  // one per gun, store order

  // Copied from the equipped gun's settings at start; values typed here are replaced.
  GunTypes gunType = GunTypes::None;
  ObjectTypes bulletType = ObjectTypes::None;
  float recoilAngle = 0.f;
  float hitDamage = 0.f;  // the test panel changes it during play
  float bulletSpeed = 0.f;
  float fireRate = 0.f;
  int32_t bulletCapacite = 0;
  int32_t currentBulletCount = 0;  // still to fire in the current volley or burst
  float spread = 0.f;
  int32_t spreadStateCount = 1;

  // Fire once, in the gun's pattern. Ignored while a recoil runs.
  void MouseButtonUpBehaviour();
  // Press and hold counterparts: nothing calls them and they change nothing firing reads.
  void MouseButtonDownBehaviour() {}
  void MouseButtonBehaviour() {}
  void Shoot(Bullet* bullet);
  void ShootSequence();
  void CollectBullets() { currentBulletCount = bulletCapacite; }

  float HitDamage() const override { return hitDamage; }
  void SetHitDamage(float damage) override { hitDamage = damage; }

  // Read-only views for the screens, the tests and the dump.
  int32_t equippedIndex() const { return gunIndex; }
  float currentSpread() const { return calculatedSpread; }
  const std::vector<int32_t>& spreadStateIndices() const { return stateChangeIndex; }
  bool recoiling() const { return isRecoiling; }
  engine::SceneObject* muzzle() const { return gunMuzzle.get(); }
  engine::SceneObject* modelHolder() const { return _modelParent.get(); }

 protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnStart() override;
  void OnDeactivate() override;
  void OnFrame() override;

 private:
  void ReferenceSetter();
  void SetGunIndex();
  void DefineGunSettingsObject();
  void SetGunValues();
  void OpenGunModel();
  void DisableGun(GameStates currentGameState);

  Bullet* TakeBullet();
  void PlayShotSound();
  void DefineSpreadStates();
  void Recoil();
  void Mp7Recoil();
  void Mp7Kick(int kicksLeft);
  engine::Routine MpShoot();
  void FollowBulletWithCam();
  void RestoreFromBulletView();

  engine::AssetRef<GunSettings> gunSettings;
  engine::Ref<engine::SceneObject> gunMuzzleParent;
  engine::Ref<engine::SceneObject> gunMuzzle;
  glm::vec3 recoilTargetRotation{0.f};  // Euler degrees
  float calculatedSpread = 0.f;         // degrees
  glm::vec3 shootDirecton{0.f, 0.f, 1.f};
  bool isFirstBullet = false;
  engine::Ref<engine::SceneObject> _modelParent;
  std::vector<int32_t> stateChangeIndex;
  bool isRecoiling = false;
  int32_t gunIndex = 0;
  engine::Ref<engine::SceneObject> bulletFollowCamTarget;  // designer-set; may be empty
  bool followBullet = false;
  engine::Ref<engine::SceneObject> cameraManagerObject;
};

}  // namespace gf::game
