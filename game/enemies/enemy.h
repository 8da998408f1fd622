#pragma once
// An armed character on the tower. Ten times a second it looks for the player along a sight ray
// from its eye point; after seeing the player for triggerDelay it turns to the player and fires
// every fireRate; after losing sight for idleDelay it turns back to the facing it started with.
// Bullets entering its hit box wear its health down; at 0 it falls as a ragdoll, counts the kill
// and may win the level.
//
// Object shape (looked up once, at creation):
//   the enemy's object    Enemy, the upright body (RigidBody; the hit box, a trigger, as its first
//                         BoxCollider), Animator ("Blend" float, "GunShootTrigger"), Ragdoll
//     children 0..3       the limbs (the ragdoll's bones, colliders off while alive), the stance
//                         (the upright body's solid collider), the muzzle flash, the eye marker
//     child 4             the character's world-space canvas
//       child 0           the health bar
//         child 1         the bar's fill (a filled Image)
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/flow/listed_enemy.h"
#include "game/player/object_types.h"

namespace gf::engine {
class Animator;
class BoxCollider;
class Collider;
class Image;
class Ragdoll;
}  // namespace gf::engine

namespace gf::game {

class PlayerController;

// The latest sight-ray hit, as the dump shows it.
struct EnemySightHit {
  GF_RECORD(EnemySightHit)
  engine::Ref<engine::Component> collider;
  engine::Ref<engine::SceneObject> object;  // the hit body's object, else the collider's own
  glm::vec3 point{0.f};
  glm::vec3 normal{0.f};
  float distance = 0.f;
};

class Enemy : public ListedEnemy {
  GF_COMPONENT(Enemy)
 public:
  static constexpr float kSightInterval = 0.1f;  // seconds between sight tests
  static constexpr float kSightRange = 100.f;    // world units

  ObjectTypes bulletType = ObjectTypes::EnemyBullet;
  float bulletHitDamage = 0.f;
  float bulletSpeed = 0.f;  // units per second
  float fireRate = 0.f;     // seconds between shots while engaged
  bool isAlive = true;
  float health = 100.f;
  float totalHealth = 0.f;  // health at creation: the full bar
  float triggerDelay = 0.f;
  float idleDelay = 0.f;
  float enemyShootOffset = 5.f;  // eye point (and bullet spawn) height above the origin
  float rotationSpeed = 0.f;     // share of the remaining turn closed per second
  int32_t layerMask = 0;         // layers the sight ray can hit
  bool isPlayerDetected = false;
  bool isEnemyTriggered = false;
  engine::Ref<engine::Animator> anim;
  engine::Ref<PlayerController> playerController;
  EnemySightHit hit;
  glm::vec3 direction{0.f};  // eye point to player at the latest sight test; the next shot's line
  float timer = 0.f;         // shared by noticing, firing and searching
  glm::vec3 shootDirection{0.f};
  glm::vec3 lookPos{0.f};
  glm::quat initialRotation{1.f, 0.f, 0.f, 0.f};
  engine::Ref<engine::Ragdoll> ragdollController;
  engine::Ref<engine::SceneObject> characterCanvas;
  engine::Ref<engine::SceneObject> healthBarParent;
  engine::Ref<engine::Image> healthFillImage;
  engine::Ref<engine::BoxCollider> hitboxCollider;
  glm::vec3 lookDirection{0.f};
  glm::quat targetRotation{1.f, 0.f, 0.f, 0.f};

  bool IsAlive() const override { return isAlive; }

  void CheckerRay();
  void SearchingToPlayer();
  void LookPlayer();
  void TurnInitialRotation();

  void Shoot();
  void AnimationPlayer(std::string_view triggerName);
  void ResetAllTriggers();
  void GetHit(float damage);
  void UpdateHealthBar();
  void DisableHealtBar();
  void Death();

  // The sight ray's start and the bullets' spawn point.
  glm::vec3 EyePoint() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnTriggerEntry(const engine::TriggerHit& entry) override;

 private:
  void ReferenceSetter();
  engine::Routine CheckPlayer();
  void TurnToward(const glm::quat& facing);
  void FaceCanvasToCamera();
  void GoLimp();

  // GoLimp's list of the colliders below the enemy, with room for all of them made at creation.
  std::vector<engine::Collider*> limpScratch_;
};

}  // namespace gf::game
