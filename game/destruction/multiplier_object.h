#pragma once
// A multiplier gate: a frame between the player and the tower, labelled with its factor ("3x").
// A player bullet flying through it makes it send out factor - 1 copies from the bullet's point in
// a fan that widens in steps; every bullet remembers the gate that last multiplied it, so neither
// it nor its copies are multiplied by that gate again. A gate may switch itself off for a while
// after use, and it disappears when the level is won. It also moves (multiplier_movement.cpp).
//
// Object shape (the gate template matches it):
//   the gate's object: this component and the trigger collider bullets fly through. The trigger
//     sits here rather than on the visible body, so a gate that is switched off still multiplies.
//   child 0 `gateParent`: the visible body, hidden while the gate is switched off
//     child 0 of child 0 of child 0 ... child 1 of child 1: the animator that plays "Hit"
//     child 0 of child 2: the label `multiplierText`
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/destruction/multiplier_movement_types.h"
#include "game/flow/game_states.h"

namespace gf::engine {
class Animator;
class Label;
}  // namespace gf::engine

namespace gf::game {

class Bullet;
class PlayerGun;

class MultiplierObject : public engine::Component {
  GF_COMPONENT(MultiplierObject)
 public:
  static constexpr const char* kHitTrigger = "Hit";

  MultiplierMovementTypes currentMovementType = MultiplierMovementTypes::None;
  // The factor as authored (0 or less reads as 1); from start on the number of extra bullets.
  int32_t multiplyValue = 1;
  float bulletSpeedMultiplier = 1.f;
  float distanceToBuilding = 0.f;  // horizontal distance from the tower's axis, fixed at start
  float rotationSpeed = 0.f;       // degrees per second (circling and swinging)
  float upDownSpeed = 0.f;         // world units per second
  float waitDuration = 0.f;        // seconds of pause at each end of a swing or a rise
  // Offsets from the authored height and angle; from start on the absolute values.
  glm::vec2 heightMinMax{0.f};
  glm::vec2 angleMinMax{0.f};
  float multiplierAngle = 0.f;                  // degrees around the axis: 0 is world +x, 90 world +z
  float multiplierHeight = 0.f;                 // world y
  std::vector<engine::Ref<Bullet>> bulletList;  // sent out by the latest multiplication
  engine::Ref<PlayerGun> playerGun;
  float spread = 0.f;                     // degrees: the widest deviation of the fan
  int32_t spreadStateCount = 1;           // steps in which the fan widens; at least 1
  bool canTurnOff = false;                // false while a switch-off is under way
  float turnOffDelay = 0.f;               // seconds from a multiplication to the switch-off
  float turnOnDuration = 0.f;             // seconds the gate stays off
  float calculatedSpread = 0.f;           // degrees: the fan width for the copy being made
  bool isUp = true;                       // a rising (true) or sinking up-down gate
  bool isLeft = true;                     // a swinging gate moving towards its smallest angle
  bool canMove = true;                    // false while the gate pauses
  std::vector<int32_t> stateChangeIndex;  // copy numbers at which the fan widens
  glm::vec3 lookPos{0.f};                 // where the gate was last turned towards
  engine::Ref<engine::SceneObject> gateParent;
  engine::Ref<engine::Label> multiplierText;
  int32_t gateID = 0;  // the gate's number in the level (MultiplierManager)

  void DisableMultiplierGate(GameStates state);

  // Movement (multiplier_movement.cpp).
  void SetStartPosition();
  void LookBuilding();
  void FullRotateMovement();
  void LeftRotateMovement();
  void RightRotateMovement();
  void UpMovement();
  void DownMovement();

 protected:
  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;
  void OnStart() override;
  void OnTriggerEntry(const engine::TriggerHit& hit) override;
  void OnPhysicsStep() override;

 private:
  void ReferenceSetter();
  void SetMultiplierText();
  void MultiplyBulletSpread(Bullet& bullet, const glm::vec3& from);
  void GetBullets();
  void DefineSpreadStates();
  engine::Routine WaitAndTurnOff();
  engine::Animator* HitAnimator() const;

  void MovementController();
  void PlaceOnCircle(float height);
  engine::Routine UpDownSwitch(bool isUpTarget);
  engine::Routine LeftRightSwitch(bool isLeftTarget);
  glm::vec3 FlatBasePosition() const;
};

}  // namespace gf::game
