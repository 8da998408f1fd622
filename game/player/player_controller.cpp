// The player's references, placement on its cylinder, and the per-frame step.
#include "game/player/player_controller.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "game/flow/event_manager.h"
#include "game/flow/game_manager.h"
#include "game/player/player_gun.h"

namespace gf::game {

// The values that ReferenceSetter, PlacePlayer and the frame step fill in are registered hidden;
// the limits, sensitivities and minimum distances are not.
void PlayerController::Reflect(engine::TypeBuilder<PlayerController>& t) {
  t.Field("movementBase", &PlayerController::movementBase);
  t.Field("playerTotalHealth", &PlayerController::playerTotalHealth);
  t.Field("recoverDelay", &PlayerController::recoverDelay);
  t.Field("recoverPerSecond", &PlayerController::recoverPerSecond);
  t.Field("playerCurrentHealth", &PlayerController::playerCurrentHealth, engine::kHidden);
  t.Field("playerGun", &PlayerController::playerGun, engine::kHidden);
  t.Field("playerRotationXY", &PlayerController::playerRotationXY, engine::kHidden);
  t.Field("playerRotationMinMaxX", &PlayerController::playerRotationMinMaxX);
  t.Field("playerRotationMinMaxY", &PlayerController::playerRotationMinMaxY);
  t.Field("playerPosMinMaxY", &PlayerController::playerPosMinMaxY);
  t.Field("angularSensitivity", &PlayerController::angularSensitivity);
  t.Field("verticalSensitivity", &PlayerController::verticalSensitivity);
  t.Field("_initialMousePosition", &PlayerController::_initialMousePosition, engine::kHidden);
  t.Field("_currentMousePosition", &PlayerController::_currentMousePosition, engine::kHidden);
  t.Field("movementBaseAngle", &PlayerController::movementBaseAngle, engine::kHidden);
  t.Field("lookPos", &PlayerController::lookPos, engine::kHidden);
  t.Field("minRotateDistance", &PlayerController::minRotateDistance);
  t.Field("minVerticalMovementDistance", &PlayerController::minVerticalMovementDistance);
  t.Field("absDistanceBetweenTouchesXY", &PlayerController::absDistanceBetweenTouchesXY, engine::kHidden);
  t.Field("distanceBetweenTouchesXY", &PlayerController::distanceBetweenTouchesXY, engine::kHidden);
  t.Field("playerYPos", &PlayerController::playerYPos, engine::kHidden);
  t.Field("timer", &PlayerController::timer, engine::kHidden);
  t.Field("isAlive", &PlayerController::isAlive, engine::kHidden);
  t.Method("InputSystemCylinder", &PlayerController::InputSystemCylinder);
  t.Method("InputSystemRotation", &PlayerController::InputSystemRotation);
}

void PlayerController::OnCreate() {
  ReferenceSetter();
}

// Called from the create step, not from activation, so switching the player off and on again does
// not refill its health. The angle set here is a first value, 0 without a base; PlacePlayer
// replaces it at start unless the player stands exactly on the axis.
void PlayerController::ReferenceSetter() {
  movementBaseAngle = movementBase ? movementBase->transform().eulerDegrees().y : 0.f;
  playerGun = object().FindInChildren<PlayerGun>();
  isAlive = true;
  playerCurrentHealth = playerTotalHealth;
}

void PlayerController::OnActivate() {
  // Winning and losing share one handler. OnDeactivate builds the same object and method pair
  // again to remove it, so the two lists must stay in step, or an event would keep calling a
  // player that is switched off.
  EventManager::OnWin.Subscribe(GameStateHandler::Of(this, &PlayerController::LevelEndMovement));
  EventManager::OnLose.Subscribe(GameStateHandler::Of(this, &PlayerController::LevelEndMovement));
}

void PlayerController::OnDeactivate() {
  EventManager::OnWin.Unsubscribe(GameStateHandler::Of(this, &PlayerController::LevelEndMovement));
  EventManager::OnLose.Unsubscribe(GameStateHandler::Of(this, &PlayerController::LevelEndMovement));
}

void PlayerController::OnStart() {
  PlacePlayer();
}

// Measures the player's angle against the base's right axis and puts it back on its circle at
// that angle; with the base unturned the player stays where it was.
void PlayerController::PlacePlayer() {
  GameManager* game = GameManager::instance.get();
  // The circle's centre and axes come from the GameManager's base. The component's own
  // movementBase serves only for the facing at the end, so without it the player is still placed
  // but not turned.
  engine::SceneObject* base = game ? game->movementBase.get() : nullptr;
  if (!base) {
    engine().log().Write("player: no movement base on the GameManager; the player is not placed");
    return;
  }
  // Heights are dropped so that radius and angle are measured in the ground plane; the player's
  // own height is added back when it is placed.
  const auto flat = [](glm::vec3 p) { return glm::vec3(p.x, 0.f, p.z); };
  engine::Transform& player = transform();
  const glm::vec3 baseFlat = flat(base->transform().position());
  const glm::vec3 offset = flat(player.position()) - baseFlat;
  const float r = glm::length(offset);
  // At radius 0 the division would give no direction, so the earlier angle is kept and the player
  // stays on the axis. Otherwise the angle is measured from the base's axes but applied below
  // along the world's: over an unturned base an offset of (0, 0, 3) measures 90 degrees, and cos
  // 90 = 0 with sin 90 = 1 gives (0, 0, 3) back, while a turned base moves the player round the
  // circle.
  if (r > 0.f)
    movementBaseAngle = engine::SignedAngle(offset / r, base->transform().right(), base->transform().up());
  const float h = player.position().y;
  const float a = movementBaseAngle * engine::kDegToRad;
  player.SetPosition(baseFlat + r * glm::vec3(std::cos(a), 0.f, std::sin(a)) + engine::kWorldUp * h);
  if (movementBase) {
    const glm::vec3 axis = movementBase->transform().position();
    // The target takes the player's own height, so the player faces the axis level, without
    // tipping up or down.
    lookPos = glm::vec3(axis.x, player.position().y, axis.z);
    player.LookAt(lookPos);
  }
}

void PlayerController::OnFrame() {
  engine::InputState& input = engine().input();
  // Recorded in every state, so a press begun before play starts a drag that runs into play.
  if (input.PrimaryWentDown()) _initialMousePosition = glm::vec3(input.pointerPosition(), 0.f);
  GameManager* game = GameManager::instance.get();
  // A dead player, a missing manager or any state but InGame stops both input and recovery. A
  // closed inputOpen stops only the input, and health goes on recovering.
  if (!isAlive || !game || game->currentGameState != GameStates::InGame) return;
  if (game->inputOpen) InputController();
  Recover();
}

void PlayerController::InputController() {
  engine::InputState& input = engine().input();
  if (input.PrimaryHeld()) {
    // OnFrame has already stored the start point, so in the frame of the press both positions are
    // equal and the drag begins at zero length.
    _currentMousePosition = glm::vec3(input.pointerPosition(), 0.f);
    InputSystemCylinder();
  }
  // Handled after the drag, so the gun's release comes last in the frame. A release while input is
  // closed or play is not running does not reach the gun, since this method is not called then.
  if (input.PrimaryWentUp() && playerGun) playerGun->MouseButtonUpBehaviour();
}

}  // namespace gf::game
