#pragma once
// The player: placed on its cylinder round the movement base at start, turned round the building
// and raised or lowered by drags (a joystick: the offset from the press point sets a rate), fires
// the gun on release, takes hits from bullets, recovers, dies, and after a win spins and bobs.
//
// Scene shape: the player lies below the movement base; the gun lies below the player.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"
#include "engine/core/enum_range.h"
#include "engine/core/ref.h"
#include "game/flow/game_states.h"

namespace gf::game {

class HitIndicatorDisplay;
class PlayerGun;

// Declared movement schemes; no component stores one: the input always runs the cylinder scheme.
enum class MovementTypes : int32_t { None = 0, CylinderMovement = 1 };
GF_ENUM_RANGE(MovementTypes, None, CylinderMovement)

class PlayerController : public engine::Component {
  GF_COMPONENT(PlayerController)
 public:
  static constexpr float kRiseSeconds = 0.5f;  // the win's rise to the upper height

  engine::Ref<engine::SceneObject> movementBase;  // the pivot; the same object as GameManager's
  float playerTotalHealth = 0.f;                  // above 0
  float recoverDelay = 0.f;                       // seconds without a hit before recovery
  float recoverPerSecond = 0.f;
  glm::vec2 playerRotationMinMaxX{0.f};     // pitch range of the rotation scheme, degrees
  glm::vec2 playerRotationMinMaxY{0.f};     // yaw range of the rotation scheme, degrees
  glm::vec2 playerPosMinMaxY{0.f};          // lowest (x) and highest (y) world height
  float angularSensitivity = 0.f;           // degrees per second per pixel of horizontal offset
  float verticalSensitivity = 0.f;          // world units per second per pixel of vertical offset
  float minRotateDistance = 0.f;            // dead zone, hundreds of pixels (inclusive)
  float minVerticalMovementDistance = 0.f;  // dead zone, hundreds of pixels (inclusive)

  void InputSystemCylinder();
  // An alternative scheme turning the player itself by the pointer-motion axes; nothing calls it.
  void InputSystemRotation();

  float health() const { return playerCurrentHealth; }
  bool alive() const { return isAlive; }
  float angleRoundBase() const { return movementBaseAngle; }

 protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnStart() override;
  void OnDeactivate() override;
  void OnFrame() override;
  void OnContact(const engine::Contact& contact) override;

 private:
  void ReferenceSetter();
  void PlacePlayer();
  void InputController();
  void CalculateDistances();
  void Recover();
  void GetHit(float damage);
  void SetHitAlphaValue();
  void Death();
  void LevelEndMovement(GameStates currentGameState);

  float playerCurrentHealth = 0.f;
  engine::Ref<PlayerGun> playerGun;
  // The screen's hit indicator (the UI manager), found at the first hit or recovery, then kept.
  HitIndicatorDisplay* hitIndicator = nullptr;
  engine::Ref<engine::Component> hitIndicatorComponent;  // the same object: says when it is gone
  glm::vec2 playerRotationXY{0.f};
  glm::vec3 _initialMousePosition{0.f};  // screen pixels, y up
  glm::vec3 _currentMousePosition{0.f};
  float movementBaseAngle = 0.f;  // degrees: the pivot's yaw, the player's angle round the axis
  glm::vec3 lookPos{0.f};
  glm::vec2 absDistanceBetweenTouchesXY{0.f};  // hundreds of pixels
  glm::vec2 distanceBetweenTouchesXY{0.f};     // pixels, current - initial
  float playerYPos = 0.f;
  float timer = 0.f;  // seconds below full health since the last hit
  bool isAlive = false;
};

}  // namespace gf::game
