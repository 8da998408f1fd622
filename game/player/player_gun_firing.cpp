// Firing: the four patterns, the stepped volley spread, the burst routine and the recoils.
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "game/flow/game_sounds.h"
#include "game/flow/haptic_manager.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"
#include "game/player/player_gun.h"
#include "game/player/spread_pattern.h"

namespace gf::game {

void PlayerGun::MouseButtonUpBehaviour() {
  if (isRecoiling) return;
  isFirstBullet = true;
  switch (gunType) {
    case GunTypes::ShotGun:
      currentBulletCount = bulletCapacite;
      ShootSequence();
      HapticManager::RigidVibration(engine());
      PlayShotSound();
      break;
    case GunTypes::HammerShot:
    case GunTypes::Deagle:
      Recoil();
      Shoot(TakeBullet());
      HapticManager::RigidVibration(engine());
      PlayShotSound();
      break;
    case GunTypes::Mp7:
      Mp7Recoil();
      currentBulletCount = bulletCapacite;
      StartRoutine(MpShoot());  // one pulse per bullet, from the routine
      break;
    case GunTypes::None:
      break;
  }
}

// One report per release (the volley's bullets share it), one per bullet of a burst.
void PlayerGun::PlayShotSound() {
  switch (gunType) {
    case GunTypes::ShotGun:
      return PlayGameSound(engine(), GameSound::ShotGunShot);
    case GunTypes::HammerShot:
      return PlayGameSound(engine(), GameSound::HammerShotShot);
    case GunTypes::Mp7:
      return PlayGameSound(engine(), GameSound::Mp7Shot);
    case GunTypes::Deagle:
      return PlayGameSound(engine(), GameSound::DeagleShot);
    case GunTypes::None:
      return;
  }
}

Bullet* PlayerGun::TakeBullet() {
  ObjectPool* pool = ObjectPool::instance.get();
  engine::SceneObject* object = pool ? pool->GetPooledObject(bulletType) : nullptr;
  if (!object) return nullptr;
  Bullet* bullet = object->Find<Bullet>();
  if (!bullet) {
    // A pooled kind without a Bullet would stay active and never come back: hand it back now.
    engine().log().Write("player: pooled object '" + object->name() +
                         "' of the gun's bullet kind has no Bullet");
    object->Activate(false);
  }
  return bullet;
}

void PlayerGun::ShootSequence() {
  Recoil();
  DefineSpreadStates();
  const int32_t n = currentBulletCount;
  const float step = SpreadStep(spread, spreadStateCount);
  for (int32_t i = 0; i < n; ++i) {
    if (std::find(stateChangeIndex.begin(), stateChangeIndex.end(), i) != stateChangeIndex.end())
      calculatedSpread += step;
    Shoot(TakeBullet());
  }
}

void PlayerGun::DefineSpreadStates() {
  calculatedSpread = 0.f;
  FillSpreadStateIndices(currentBulletCount, spreadStateCount, stateChangeIndex);
}

void PlayerGun::Shoot(Bullet* bullet) {
  if (!bullet || !gunMuzzle) return;
  engine::Transform& muzzle = gunMuzzle->transform();
  shootDirecton = muzzle.forward();
  bullet->ResetBullet(muzzle.position(), shootDirecton);
  bullet->damage = hitDamage;
  glm::vec3 velocity;
  if (isFirstBullet) {
    velocity = shootDirecton * bulletSpeed;
    isFirstBullet = false;
  } else {
    // Degrees turned to radians and added to the unit direction, not renormalised: the speed
    // varies slightly with the deviation. The bullet keeps facing along shootDirecton.
    engine::Random& random = engine().random();
    const float rx = random.Range(-calculatedSpread, calculatedSpread);
    const float ry = random.Range(-calculatedSpread, calculatedSpread);
    const float rz = random.Range(-calculatedSpread, calculatedSpread);
    velocity = (shootDirecton + glm::vec3(rx, ry, rz) * engine::kDegToRad) * bulletSpeed;
  }
  if (bullet->rb) bullet->rb->SetVelocity(velocity);
  bullet->object().Activate(true);
  --currentBulletCount;
  if (bulletFollowCamTarget && followBullet) FollowBulletWithCam();
}

// The count is tested before each wait: n bullets take n * fireRate, the first after fireRate.
// A bullet the pool cannot give leaves the count as it is, so the routine tries again.
engine::Routine PlayerGun::MpShoot() {
  while (currentBulletCount > 0) {
    co_await engine::Wait(fireRate);
    Bullet* bullet = TakeBullet();
    Shoot(bullet);
    HapticManager::RigidVibration(engine());
    if (bullet) PlayShotSound();  // a retry for want of a pooled bullet is silent
  }
}

void PlayerGun::Recoil() {
  if (isRecoiling || !_modelParent) return;
  isRecoiling = true;
  recoilTargetRotation = glm::vec3(-recoilAngle, 0.f, 0.f);
  // Out and back again: 2 yo-yo loops, 0.3 s in all. Releases are ignored until it is done.
  engine::TweenSystem::Of(engine())
      .RotateLocalTo(_modelParent->transform(), recoilTargetRotation, kRecoilSeconds)
      .Easing(engine::Ease::OutQuart)
      .Loops(2, engine::LoopMode::YoYo)
      .WhenDone([this] { isRecoiling = false; });
}

void PlayerGun::Mp7Recoil() {
  if (isRecoiling || !_modelParent) return;
  isRecoiling = true;
  Mp7Kick(3);
}

void PlayerGun::Mp7Kick(int kicksLeft) {
  engine::TweenSystem& tweens = engine::TweenSystem::Of(engine());
  engine::Transform& holder = _modelParent->transform();
  if (kicksLeft == 0) {
    // A new release is accepted from here on, while the gun still swings back.
    recoilTargetRotation = glm::vec3(0.f);
    tweens.RotateLocalTo(holder, recoilTargetRotation, kMp7ReturnSeconds).Easing(engine::Ease::OutQuart);
    isRecoiling = false;
    return;
  }
  // qx is the x part of the holder's rotation as a quaternion: 0 at rest, a little more each kick.
  const float qx = holder.localRotation().x;
  recoilTargetRotation.x = recoilTargetRotation.x + qx + recoilAngle / -3.f;
  tweens.RotateLocalTo(holder, recoilTargetRotation, kMp7KickSeconds)
      .Easing(engine::Ease::OutQuart)
      .WhenDone([this, kicksLeft] { Mp7Kick(kicksLeft - 1); });
}

}  // namespace gf::game
