// The enemy's sight and turning: the ten-a-second sight test, the per-frame state machine that
// turns sight into engagement, and the turn toward the player or back.
#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "game/enemies/enemy.h"
#include "game/flow/constant_container.h"
#include "game/flow/level_manager.h"
#include "game/player/player_controller.h"

namespace gf::game {

namespace {

constexpr engine::Color kSeenLine{1.f, 0.f, 0.f, 1.f};
constexpr engine::Color kBlockedLine{0.f, 1.f, 0.f, 1.f};

// Normalised, or none for a zero vector (the player exactly at the point).
bool Normalised(const glm::vec3& v, glm::vec3& out) {
  const float length = glm::length(v);
  if (!(length > 1e-6f)) return false;
  out = v / length;
  return true;
}

}  // namespace

engine::Routine Enemy::CheckPlayer() {
  for (;;) {
    const LevelManager* level = LevelManager::instance.get();
    if (!isAlive || (level && level->isLevelEnd)) co_return;
    co_await engine::Wait(kSightInterval);
    CheckerRay();
  }
}

void Enemy::CheckerRay() {
  if (!playerController) return;
  const glm::vec3 eye = EyePoint();
  if (!Normalised(playerController->transform().position() - eye, direction)) return;

  engine::RaycastHit found;
  // Nothing on the mask's layers within range: the last result stands.
  if (!engine::Physics::Raycast(engine(), eye, direction, kSightRange, layerMask, found)) return;

  hit.collider = found.collider;
  hit.object = found.rigidBody ? &found.rigidBody->object() : found.object;
  hit.point = found.point;
  hit.normal = found.normal;
  hit.distance = found.distance;

  const bool seen = hit.object && hit.object->FindInParents<PlayerController>() != nullptr;
  if (seen != isPlayerDetected) {
    timer = 0.f;
    isPlayerDetected = seen;
  }
  // Drawn only when the debug-draw layer is shown; play never reads it.
  engine().DrawDebugLine(eye, eye + direction * hit.distance, seen ? kSeenLine : kBlockedLine);
}

void Enemy::SearchingToPlayer() {
  const float dt = engine().time().frameSeconds;
  if (!isPlayerDetected && !isEnemyTriggered) {  // idle
    TurnInitialRotation();
  } else if (isPlayerDetected && !isEnemyTriggered) {  // noticing: stands still
    timer += dt;
    if (timer >= triggerDelay) {
      timer = 0.f;
      isEnemyTriggered = true;
    }
  } else if (isPlayerDetected) {  // engaged
    timer += dt;
    LookPlayer();
    if (timer >= fireRate) {
      Shoot();
      timer = 0.f;
    }
  } else {  // searching: follows the player, holds fire
    LookPlayer();
    timer += dt;
    if (timer >= idleDelay) {
      timer = 0.f;
      isEnemyTriggered = false;
    }
  }
}

void Enemy::LookPlayer() {
  if (anim) anim->SetFloat(ConstantContainer::AnimationTriggers::BLEND, 2.f);
  if (!playerController) return;
  const glm::vec3 position = transform().position();
  const glm::vec3 player = playerController->transform().position();
  lookPos = glm::vec3(player.x, position.y, player.z);
  // Straight above or below: no horizontal direction, keep the last facing.
  if (Normalised(lookPos - position, lookDirection)) targetRotation = engine::LookRotation(lookDirection);
  TurnToward(targetRotation);
}

void Enemy::TurnInitialRotation() {
  if (anim) anim->SetFloat(ConstantContainer::AnimationTriggers::BLEND, 1.f);
  TurnToward(initialRotation);
}

// Each frame closes the same share of the remaining angle.
void Enemy::TurnToward(const glm::quat& facing) {
  const float t = std::min(rotationSpeed * engine().time().frameSeconds, 1.f);
  if (!(t > 0.f)) return;
  transform().SetRotation(glm::slerp(transform().rotation(), facing, t));
}

}  // namespace gf::game
