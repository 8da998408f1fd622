// The player's health: hits from bullets, recovery after a pause, the hit indicator, death, and
// the victory motion after a win.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/tween/tween_system.h"
#include "game/flow/event_manager.h"
#include "game/flow/haptic_manager.h"
#include "game/flow/level_manager.h"
#include "game/player/bullet.h"
#include "game/player/hit_indicator.h"
#include "game/player/player_controller.h"

namespace gf::game {

float HitIndicatorAlpha(float currentHealth, float totalHealth) {
  const float f = 1.f - currentHealth / totalHealth;
  return f < 0.8f ? f : 1.f;
}

void PlayerController::OnContact(const engine::Contact& contact) {
  // A dead player ignores further hits: one death, one lose event.
  if (!isAlive) return;
  engine::SceneObject* other = contact.rigidBody ? &contact.rigidBody->object() : contact.object;
  if (!other) return;
  // Any bullet counts, whatever its kind; the bullet plays its own hit.
  if (Bullet* bullet = other->FindInParents<Bullet>()) GetHit(bullet->damage);
}

void PlayerController::GetHit(float damage) {
  timer = 0.f;
  playerCurrentHealth -= damage;
  if (playerCurrentHealth <= 0.f) {
    playerCurrentHealth = 0.f;
    Death();
  }
  SetHitAlphaValue();
}

void PlayerController::SetHitAlphaValue() {
  if (!(playerTotalHealth > 0.f)) return;  // excluded by the data; no opacity to show
  // Recovery sets the opacity every frame: the display is found by a search of the scene (thousands
  // of objects) only when the one kept is gone or switched off.
  engine::Component* kept = hitIndicatorComponent.get();
  if (!kept || !kept->object().IsActiveInTree()) {
    hitIndicator = scene().FindComponent<HitIndicatorDisplay>();
    hitIndicatorComponent = dynamic_cast<engine::Component*>(hitIndicator);
  }
  if (hitIndicator)
    hitIndicator->UpdateHitImageAlpha(HitIndicatorAlpha(playerCurrentHealth, playerTotalHealth));
}

void PlayerController::Death() {
  HapticManager::FailVibration(engine());
  isAlive = false;
  if (LevelManager* level = LevelManager::instance.get()) level->isLevelEnd = true;
  EventManager::LoseEvent(GameStates::Lose);
}

// Runs after the frame's input, only while alive and in play; frozen otherwise.
void PlayerController::Recover() {
  if (!(playerCurrentHealth < playerTotalHealth)) return;
  const float dt = engine().time().frameSeconds;
  timer += dt;
  if (timer < recoverDelay) return;
  playerCurrentHealth += dt * recoverPerSecond;
  if (playerCurrentHealth > playerTotalHealth) {
    timer = 0.f;
    playerCurrentHealth = playerTotalHealth;
  }
  SetHitAlphaValue();
}

void PlayerController::LevelEndMovement(GameStates currentGameState) {
  LevelManager* level = LevelManager::instance.get();
  if (currentGameState != GameStates::Win || !level) return;
  if (!(level->endLevelRotationSpeed > 0.f) || !(level->endLevelUpDownSpeed > 0.f)) {
    engine().log().Write("player: the level's end speeds must be above 0 (rotation " +
                         std::to_string(level->endLevelRotationSpeed) + ", up-down " +
                         std::to_string(level->endLevelUpDownSpeed) + "); no victory motion");
    return;
  }
  // Speeds become durations as 100 / speed.
  const float upDownDuration = 100.f / level->endLevelUpDownSpeed;
  const float spinDuration = 100.f / level->endLevelRotationSpeed;
  const glm::vec2 heights = level->endLevelMinMaxHeight;
  engine::TweenSystem& tweens = engine::TweenSystem::Of(engine());
  if (movementBase) {
    // The full turn, not the short way; any tilt about x or z is removed.
    engine::Transform& base = movementBase->transform();
    tweens
        .RotateLocalTo(base, glm::vec3(0.f, base.eulerDegrees().y + 360.f, 0.f), spinDuration,
                       engine::RotationMode::BeyondFull360)
        .Easing(engine::Ease::Linear)
        .Loops(engine::kEndless, engine::LoopMode::Restart);
  }
  engine::Transform* player = &transform();
  tweens.MoveLocalYTo(*player, heights.y, kRiseSeconds)
      .Easing(engine::Ease::Linear)
      .WhenDone([&tweens, player, heights, upDownDuration] {
        tweens.MoveLocalYTo(*player, heights.x, upDownDuration)
            .Easing(engine::Ease::Linear)
            .Loops(engine::kEndless, engine::LoopMode::YoYo);
      });
}

}  // namespace gf::game
