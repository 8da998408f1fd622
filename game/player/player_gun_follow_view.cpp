// The bullet-follow view: space arms it, the next shot throws the camera target after the bullet
// and switches the camera director off; L restores the director.
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/camera_manager.h"
#include "game/player/player_gun.h"

namespace gf::game {

void PlayerGun::OnFrame() {
  engine::InputState& input = engine().input();
  if (input.KeyWentDown("space")) followBullet = true;
  if (input.KeyWentDown("l")) RestoreFromBulletView();
}

void PlayerGun::FollowBulletWithCam() {
  engine::SceneObject* target = bulletFollowCamTarget.get();
  if (!target || !gunMuzzle) return;
  target->Activate(true);
  engine::Transform& muzzle = gunMuzzle->transform();
  shootDirecton = muzzle.forward();
  // One unit behind the muzzle along the target's facing before it turns.
  target->transform().SetPosition(muzzle.position() - target->transform().forward());
  target->transform().LookAlong(shootDirecton);
  if (auto* body = target->Find<engine::RigidBody>()) {
    body->SetKinematic(false);
    body->SetConstraints(static_cast<int32_t>(engine::Freeze::Rotation));
    body->SetVelocity(shootDirecton * bulletSpeed * kFollowSpeedFactor);
  }
  if (engine::Transform* view = target->transform().Child(1)) view->object().Activate(true);
  if (auto* director = scene().FindComponent<CameraManager>()) {
    cameraManagerObject = &director->object();
    cameraManagerObject->Activate(false);
  }
  followBullet = false;
}

void PlayerGun::RestoreFromBulletView() {
  // Before any view has run there is no director to bring back: nothing happens.
  if (!cameraManagerObject) return;
  cameraManagerObject->Activate(true);
  engine::SceneObject* target = bulletFollowCamTarget.get();
  if (!target) return;
  if (engine::Transform* view = target->transform().Child(1)) view->object().Activate(false);
  if (auto* body = target->Find<engine::RigidBody>()) {
    body->SetKinematic(true);
    body->SetConstraints(static_cast<int32_t>(engine::Freeze::None));
  }
}

}  // namespace gf::game
