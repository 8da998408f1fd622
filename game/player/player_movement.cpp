// The drag schemes: the offset from the press point sets a rate of turning and climbing.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/player/player_controller.h"

namespace gf::game {

void PlayerController::CalculateDistances() {
  const glm::vec3& i = _initialMousePosition;
  const glm::vec3& c = _currentMousePosition;
  absDistanceBetweenTouchesXY = glm::vec2(std::abs(i.x - c.x) / 100.f, std::abs(i.y - c.y) / 100.f);
  distanceBetweenTouchesXY = glm::vec2(c.x - i.x, c.y - i.y);
}

void PlayerController::InputSystemCylinder() {
  const float dt = engine().time().frameSeconds;
  engine::Transform& player = transform();
  CalculateDistances();
  // Both tests read the same offsets, so a diagonal drag turns and climbs in one frame.
  if (minRotateDistance <= absDistanceBetweenTouchesXY.x && movementBase) {
    engine::Transform& base = movementBase->transform();
    lookPos = glm::vec3(base.position().x, player.position().y, base.position().z);
    player.LookAt(lookPos);
    // A drag to the right lowers the angle. No limit: the player may circle any number of times.
    movementBaseAngle = movementBaseAngle - distanceBetweenTouchesXY.x * angularSensitivity * dt;
    const glm::vec3 euler = base.eulerDegrees();
    base.SetEulerDegrees(glm::vec3(euler.x, movementBaseAngle, euler.z));
  }
  if (minVerticalMovementDistance <= absDistanceBetweenTouchesXY.y) {
    playerYPos = player.position().y + distanceBetweenTouchesXY.y * verticalSensitivity * dt;
    playerYPos = std::clamp(playerYPos, playerPosMinMaxY.x, std::max(playerPosMinMaxY.x, playerPosMinMaxY.y));
    const glm::vec3 p = player.position();
    player.SetPosition(glm::vec3(p.x, playerYPos, p.z));
  }
}

void PlayerController::InputSystemRotation() {
  const float dt = engine().time().frameSeconds;
  engine::InputState& input = engine().input();
  engine::Transform& player = transform();
  const glm::vec3 euler = player.eulerDegrees();
  float pitch = euler.x - input.Axis("Mouse Y") * angularSensitivity * dt;
  float yaw = euler.y + input.Axis("Mouse X") * angularSensitivity * dt;
  if (pitch > 180.f) pitch -= 360.f;
  if (yaw > 180.f) yaw -= 360.f;
  pitch =
      std::clamp(pitch, playerRotationMinMaxX.x, std::max(playerRotationMinMaxX.x, playerRotationMinMaxX.y));
  yaw = std::clamp(yaw, playerRotationMinMaxY.x, std::max(playerRotationMinMaxY.x, playerRotationMinMaxY.y));
  playerRotationXY = glm::vec2(pitch, yaw);
  if (glm::length(_initialMousePosition - _currentMousePosition) >= 0.07f)
    player.SetEulerDegrees(glm::vec3(pitch, yaw, euler.z));
}

}  // namespace gf::game
