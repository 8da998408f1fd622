/*
 * Sets an enemy up and drives it each frame. OnCreate records full health and finds the parts that
 * sight and combat work on; OnStart then fills the bar and starts the CheckPlayer routine. From
 * there two paths share isPlayerDetected and timer: the routine writes what the sight ray saw, and
 * OnFrame runs SearchingToPlayer, which turns that into waiting, firing or turning back.
 */
#include "game/enemies/enemy.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/ragdoll/ragdoll.h"
#include "engine/ui/image.h"
#include "game/flow/game_manager.h"
#include "game/player/player_controller.h"

namespace gf::game {

void EnemySightHit::Reflect(engine::RecordBuilder<EnemySightHit>& t) {
  t.Field("collider", &EnemySightHit::collider);
  t.Field("object", &EnemySightHit::object);
  t.Field("point", &EnemySightHit::point);
  t.Field("normal", &EnemySightHit::normal);
  t.Field("distance", &EnemySightHit::distance);
}

// The kHidden fields are those the code fills in while running; the others are set from outside,
// though health is also worn down by GetHit.
void Enemy::Reflect(engine::TypeBuilder<Enemy>& t) {
  using engine::kHidden;
  t.Field("bulletType", &Enemy::bulletType);
  t.Field("bulletHitDamage", &Enemy::bulletHitDamage);
  t.Field("bulletSpeed", &Enemy::bulletSpeed);
  t.Field("fireRate", &Enemy::fireRate);
  t.Field("isAlive", &Enemy::isAlive, kHidden);
  t.Field("health", &Enemy::health);
  t.Field("totalHealth", &Enemy::totalHealth, kHidden);
  t.Field("triggerDelay", &Enemy::triggerDelay);
  t.Field("idleDelay", &Enemy::idleDelay);
  t.Field("enemyShootOffset", &Enemy::enemyShootOffset);
  t.Field("rotationSpeed", &Enemy::rotationSpeed);
  t.Field("layerMask", &Enemy::layerMask);
  t.Field("isPlayerDetected", &Enemy::isPlayerDetected, kHidden);
  t.Field("isEnemyTriggered", &Enemy::isEnemyTriggered, kHidden);
  t.Field("anim", &Enemy::anim, kHidden);
  t.Field("playerController", &Enemy::playerController, kHidden);
  t.Field("hit", &Enemy::hit, kHidden);
  t.Field("direction", &Enemy::direction, kHidden);
  t.Field("timer", &Enemy::timer, kHidden);
  t.Field("shootDirection", &Enemy::shootDirection, kHidden);
  t.Field("lookPos", &Enemy::lookPos, kHidden);
  t.Field("initialRotation", &Enemy::initialRotation, kHidden);
  t.Field("ragdollController", &Enemy::ragdollController, kHidden);
  t.Field("characterCanvas", &Enemy::characterCanvas, kHidden);
  t.Field("healthBarParent", &Enemy::healthBarParent, kHidden);
  t.Field("healthFillImage", &Enemy::healthFillImage, kHidden);
  t.Field("hitboxCollider", &Enemy::hitboxCollider, kHidden);
  t.Field("lookDirection", &Enemy::lookDirection, kHidden);
  t.Field("targetRotation", &Enemy::targetRotation, kHidden);
  t.Method("Shoot", &Enemy::Shoot);
  t.Method("Death", &Enemy::Death);
  t.Method("UpdateHealthBar", &Enemy::UpdateHealthBar);
  t.Method("DisableHealtBar", &Enemy::DisableHealtBar);
}

void Enemy::OnCreate() {
  // Taken before any hit can lower health, because UpdateHealthBar divides by it: with 100 at
  // creation, a hit of 25 leaves the fill at 75 / 100 = 0.75.
  totalHealth = health;
  ReferenceSetter();
}

// The parts are authored to match; a missing one is named once here and its work is skipped.
void Enemy::ReferenceSetter() {
  const engine::Transform& self = transform();
  const auto missing = [this](const std::string& what) {
    engine().log().Write("enemy: " + object().Path() + ": " + what);
  };
  if (self.ChildCount() > 4) {
    characterCanvas = &self.Child(4)->object();
    const engine::Transform& canvas = characterCanvas->transform();
    if (canvas.ChildCount() > 0) {
      healthBarParent = &canvas.Child(0)->object();
      const engine::Transform& bar = healthBarParent->transform();
      // Without a fill image UpdateHealthBar does nothing, yet healthBarParent stays set, so
      // DisableHealtBar can still hide the bar at death.
      if (bar.ChildCount() > 1) healthFillImage = bar.Child(1)->object().Find<engine::Image>();
    }
    if (!healthFillImage)
      missing("its canvas (child 4) has no health bar with a fill image at child 0, child 1");
  } else {
    missing("has no child 4 (the canvas of its health bar)");
  }
  playerController = scene().FindComponent<PlayerController>();
  anim = object().FindInChildren<engine::Animator>();
  ragdollController = object().FindInChildren<engine::Ragdoll>();
  hitboxCollider = object().FindInChildren<engine::BoxCollider>();
  // With no player, CheckerRay returns before casting, so isPlayerDetected is never raised from
  // there.
  if (!playerController) missing("the scene has no player to look for");
  // A guard dies in the middle of play: its collider list is sized now, not then.
  object().FindAllInChildren<engine::Collider>(limpScratch_, true);
  // Clearing a vector keeps its capacity, which is what GoLimp reuses.
  limpScratch_.clear();
}

void Enemy::OnStart() {
  UpdateHealthBar();
  // The facing TurnInitialRotation goes back to, so it must be read before any turn.
  initialRotation = transform().rotation();
  // Has to be set before the routine starts: CheckPlayer tests it first and ends for good when it
  // is false.
  isAlive = true;
  // Independent of the game state: the player is already looked for while the level waits.
  StartRoutine(CheckPlayer());
}

// Outside InGame the timer stands still while CheckPlayer may already have set isPlayerDetected,
// so the count toward triggerDelay begins with the first InGame frame.
void Enemy::OnFrame() {
  const GameManager* game = GameManager::instance.get();
  if (!game || game->currentGameState != GameStates::InGame) return;
  SearchingToPlayer();
  // Comes after SearchingToPlayer because the canvas is a child and turns with the enemy; facing
  // it earlier would leave it off by this frame's turn.
  if (isAlive) FaceCanvasToCamera();
}

void Enemy::FaceCanvasToCamera() {
  if (!characterCanvas) return;
  if (const engine::Camera* camera = engine::Camera::Main(engine()))
    characterCanvas->transform().LookAt(camera->transform().position());
}

// Raised along world up, whatever the enemy's rotation: at (2, 3, 0) with an offset of 5 the eye
// is at (2, 8, 0). CheckerRay measures direction from here and Shoot spawns here, so both must use
// the same point.
glm::vec3 Enemy::EyePoint() const {
  return transform().position() + glm::vec3(0.f, 1.f, 0.f) * enemyShootOffset;
}

}  // namespace gf::game
