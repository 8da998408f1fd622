// The enemy's gun and body: the shot at the player, the player bullets that wear its health down,
// its floating health bar, and its death as a ragdoll, which counts the kill and may win the level.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/ragdoll/ragdoll.h"
#include "engine/ui/image.h"
#include "game/enemies/enemy.h"
#include "game/flow/constant_container.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/game_sounds.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"
#include "game/ui/ui_manager.h"

namespace gf::game {

void Enemy::Shoot() {
  AnimationPlayer(ConstantContainer::AnimationTriggers::GUN_SHOOT);
  ObjectPool* pool = ObjectPool::instance.get();
  engine::SceneObject* taken = pool ? pool->GetPooledObject(bulletType) : nullptr;
  Bullet* bullet = taken ? taken->Find<Bullet>() : nullptr;
  // An empty pool skips the shot; the next try comes a full fireRate later.
  if (!bullet || !isAlive) return;
  // No spread, no lead: along the latest sight test's line, from the eye point.
  shootDirection = direction;
  bullet->ResetBullet(EyePoint(), shootDirection);
  bullet->damage = bulletHitDamage;
  if (bullet->rb) bullet->rb->SetVelocity(shootDirection * bulletSpeed);
  taken->Activate(true);
}

void Enemy::AnimationPlayer(std::string_view triggerName) {
  if (!anim) return;
  ResetAllTriggers();
  anim->SetTrigger(triggerName);
}

void Enemy::ResetAllTriggers() {
  if (!anim) return;
  for (const engine::AnimatorParameter& p : anim->parameters())
    if (p.kind == engine::AnimatorParameterKind::Trigger) anim->ResetTrigger(p.name);
}

// Any bullet that enters the hit box counts; the layer table decides which can reach it.
void Enemy::OnTriggerEntry(const engine::TriggerHit& entry) {
  if (!entry.thisCollider || !entry.thisCollider->trigger || !entry.object) return;
  Bullet* bullet = entry.object->FindInParents<Bullet>();
  if (!bullet) return;
  GetHit(bullet->damage);
  bullet->BulletHitBehaviour();
}

void Enemy::GetHit(float damage) {
  health -= damage;
  if (health <= 0.f) {
    Death();
    DisableHealtBar();
  } else {
    if (isAlive) PlayGameSound(engine(), GameSound::EnemyHit);
    UpdateHealthBar();
  }
}

void Enemy::UpdateHealthBar() {
  if (!healthFillImage || !(totalHealth > 0.f)) return;
  healthFillImage->SetFillAmount(health / totalHealth);  // the image clamps to 0..1
}

void Enemy::DisableHealtBar() {
  if (healthBarParent) healthBarParent->Activate(false);
}

void Enemy::Death() {
  if (!isAlive) return;
  isAlive = false;
  PlayGameSound(engine(), GameSound::EnemyDeath);  // before the refresh that may win the level
  GoLimp();
  EnemyManager* enemies = EnemyManager::instance.get();
  if (enemies) {
    ++enemies->killedEnemy;
    // The last death completes the level here: OnWin's subscribers run before the counter changes.
    enemies->RefreshEnemyList();
  }
  if (UIManager* ui = UIManager::instance.get()) ui->SetLevelInfo();
  if (hitboxCollider) hitboxCollider->SetEnabled(false);
  SetEnabled(false);
}

// The ragdoll's dead state. While alive the character is one upright body that stands on its
// floor (and falls with it), with the limbs posed by the animator and their colliders off; now the
// limbs take over: the animator lets go of them (it would pull them back each frame), the upright
// body stays where it is and its stance goes (a stance object of its own is switched off with what
// it shows, a solid collider on the enemy's object is disabled), and the limbs collide and fall.
void Enemy::GoLimp() {
  if (anim) anim->SetEnabled(false);
  if (auto* body = object().Find<engine::RigidBody>()) {
    std::vector<engine::Collider*>& colliders = limpScratch_;
    colliders.clear();
    object().FindAllInChildren<engine::Collider>(colliders);
    for (engine::Collider* c : colliders) {
      if (c->trigger || c->attachedRigidBody() != body) continue;
      if (&c->object() == &object())
        c->SetEnabled(false);
      else
        c->object().Activate(false);
    }
    colliders.clear();
    body->SetKinematic(true);
  }
  if (!ragdollController) return;
  for (const auto& bone : ragdollController->bones)
    if (auto* collider = bone ? bone->Find<engine::Collider>() : nullptr) collider->SetEnabled(true);
  ragdollController->SetActiveMode();
  ragdollController->SetDead();
}

}  // namespace gf::game
