// How a gate moves: placed on a cylinder round the tower's axis (the movement base) at start, then
// each physics step circling, swinging between two angles or rising and sinking between two
// heights, with a pause at each end of a swing or a rise. Gates face the axis while they circle
// or swing.
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "game/destruction/multiplier_object.h"
#include "game/flow/game_manager.h"

namespace gf::game {

namespace {

engine::SceneObject* MovementBase() {
  GameManager* manager = GameManager::instance.get();
  return manager ? manager->movementBase.get() : nullptr;
}

glm::vec3 Flat(glm::vec3 p) {
  return {p.x, 0.f, p.z};
}

}  // namespace

glm::vec3 MultiplierObject::FlatBasePosition() const {
  engine::SceneObject* base = MovementBase();
  return base ? Flat(base->transform().position()) : glm::vec3(0.f);
}

// The start angle is measured against the base's right axis at start, while positions are laid
// out along world x and z: a base turned at start moves the gate round its circle by that turn.
// Turning the base later changes nothing for the gates.
void MultiplierObject::SetStartPosition() {
  engine::SceneObject* base = MovementBase();
  if (!base)
    engine().log().Write(
        "gate: " + object().Path() +
        ": the level has no movement base (GameManager.movementBase); circling the world origin");
  const glm::vec3 right = base ? base->transform().right() : engine::kWorldRight;
  const glm::vec3 up = base ? base->transform().up() : engine::kWorldUp;
  const glm::vec3 h = Flat(transform().position()) - FlatBasePosition();
  const float length = std::sqrt(h.x * h.x + h.z * h.z);
  multiplierAngle = length > 0.f ? engine::SignedAngle(h / length, right, up) : 0.f;
  distanceToBuilding = length;
  multiplierHeight = transform().position().y;
  heightMinMax = {multiplierHeight + heightMinMax.x, multiplierHeight + heightMinMax.y};
  angleMinMax = {multiplierAngle + angleMinMax.x, multiplierAngle + angleMinMax.y};
  PlaceOnCircle(multiplierHeight);
  LookBuilding();
}

void MultiplierObject::PlaceOnCircle(float height) {
  const float a = multiplierAngle * engine::kDegToRad;
  transform().SetPosition(FlatBasePosition() + glm::vec3(std::cos(a), 0.f, std::sin(a)) * distanceToBuilding +
                          glm::vec3(0.f, height, 0.f));
}

void MultiplierObject::LookBuilding() {
  const glm::vec3 base = FlatBasePosition();
  lookPos = {base.x, transform().position().y, base.z};
  if (lookPos == transform().position()) return;  // a gate on the axis has no way to face
  transform().LookAt(lookPos);
}

void MultiplierObject::OnPhysicsStep() {
  if (canMove) MovementController();
}

void MultiplierObject::MovementController() {
  switch (currentMovementType) {
    case MultiplierMovementTypes::RestrictedRotate:
      if (isLeft)
        LeftRotateMovement();
      else
        RightRotateMovement();
      break;
    case MultiplierMovementTypes::UpDown:
      if (isUp)
        UpMovement();
      else
        DownMovement();
      break;
    case MultiplierMovementTypes::FullRotate:
      FullRotateMovement();
      break;
    case MultiplierMovementTypes::None:
      break;
  }
}

// Each step places the gate at the angle reached by the step before, then turns the angle on.
void MultiplierObject::FullRotateMovement() {
  PlaceOnCircle(transform().position().y);
  LookBuilding();
  multiplierAngle += rotationSpeed * engine().time().frameSeconds;
}

// The angle may pass a limit by up to one step's turn; it is not clamped, and the swing back
// starts from there.
void MultiplierObject::LeftRotateMovement() {
  PlaceOnCircle(transform().position().y);
  LookBuilding();
  multiplierAngle -= rotationSpeed * engine().time().frameSeconds;
  if (multiplierAngle <= angleMinMax.x) StartRoutine(LeftRightSwitch(false));
}

void MultiplierObject::RightRotateMovement() {
  PlaceOnCircle(transform().position().y);
  LookBuilding();
  multiplierAngle += rotationSpeed * engine().time().frameSeconds;
  if (multiplierAngle >= angleMinMax.y) StartRoutine(LeftRightSwitch(true));
}

// Rising and sinking gates keep their facing.
void MultiplierObject::UpMovement() {
  multiplierHeight += upDownSpeed * engine().time().frameSeconds;
  glm::vec3 p = transform().position();
  transform().SetPosition({p.x, multiplierHeight, p.z});
  if (multiplierHeight >= heightMinMax.y) StartRoutine(UpDownSwitch(false));
}

void MultiplierObject::DownMovement() {
  multiplierHeight -= upDownSpeed * engine().time().frameSeconds;
  glm::vec3 p = transform().position();
  transform().SetPosition({p.x, multiplierHeight, p.z});
  if (multiplierHeight <= heightMinMax.x) StartRoutine(UpDownSwitch(true));
}

// canMove drops at once, in the step that reached the end, so no second pause starts meanwhile.
engine::Routine MultiplierObject::UpDownSwitch(bool isUpTarget) {
  canMove = false;
  co_await engine::Wait(waitDuration);
  isUp = isUpTarget;
  canMove = true;
}

engine::Routine MultiplierObject::LeftRightSwitch(bool isLeftTarget) {
  canMove = false;
  co_await engine::Wait(waitDuration);
  isLeft = isLeftTarget;
  canMove = true;
}

}  // namespace gf::game
