// The gate's life and its multiplication of bullets; the movement is in multiplier_movement.cpp.
#include "game/destruction/multiplier_object.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/label.h"
#include "game/flow/event_manager.h"
#include "game/flow/game_sounds.h"
#include "game/player/bullet.h"
#include "game/player/object_pool.h"
#include "game/player/player_gun.h"

namespace gf::game {

void MultiplierObject::Reflect(engine::TypeBuilder<MultiplierObject>& t) {
  t.Field("currentMovementType", &MultiplierObject::currentMovementType);
  t.Field("multiplyValue", &MultiplierObject::multiplyValue);
  t.Field("bulletSpeedMultiplier", &MultiplierObject::bulletSpeedMultiplier);
  t.Field("distanceToBuilding", &MultiplierObject::distanceToBuilding, engine::kHidden);
  t.Field("rotationSpeed", &MultiplierObject::rotationSpeed);
  t.Field("upDownSpeed", &MultiplierObject::upDownSpeed);
  t.Field("waitDuration", &MultiplierObject::waitDuration);
  t.Field("heightMinMax", &MultiplierObject::heightMinMax);
  t.Field("angleMinMax", &MultiplierObject::angleMinMax);
  t.Field("multiplierAngle", &MultiplierObject::multiplierAngle, engine::kHidden);
  t.Field("multiplierHeight", &MultiplierObject::multiplierHeight, engine::kHidden);
  t.Field("bulletList", &MultiplierObject::bulletList, engine::kHidden);
  t.Field("playerGun", &MultiplierObject::playerGun, engine::kHidden);
  t.Field("spread", &MultiplierObject::spread);
  t.Field("spreadStateCount", &MultiplierObject::spreadStateCount);
  t.Field("canTurnOff", &MultiplierObject::canTurnOff);
  t.Field("turnOffDelay", &MultiplierObject::turnOffDelay);
  t.Field("turnOnDuration", &MultiplierObject::turnOnDuration);
  t.Field("calculatedSpread", &MultiplierObject::calculatedSpread, engine::kHidden);
  t.Field("isUp", &MultiplierObject::isUp);
  t.Field("isLeft", &MultiplierObject::isLeft, engine::kHidden);
  t.Field("canMove", &MultiplierObject::canMove, engine::kHidden);
  t.Field("stateChangeIndex", &MultiplierObject::stateChangeIndex, engine::kHidden);
  t.Field("lookPos", &MultiplierObject::lookPos, engine::kHidden);
  t.Field("gateParent", &MultiplierObject::gateParent, engine::kHidden);
  t.Field("multiplierText", &MultiplierObject::multiplierText, engine::kHidden);
  t.Field("gateID", &MultiplierObject::gateID, engine::kHidden);
}

void MultiplierObject::OnCreate() {
  ReferenceSetter();
  if (spreadStateCount < 1) {
    // The fan's steps divide the spread; fewer than one step has no meaning.
    engine().log().Write("gate: " + object().Path() + ": spreadStateCount " +
                         std::to_string(spreadStateCount) + " is below 1; the fan widens in one step");
    spreadStateCount = 1;
  }
}

void MultiplierObject::ReferenceSetter() {
  gateParent = ChildObject(&object(), 0);
  engine::SceneObject* labelHolder = ChildObject(ChildObject(gateParent.get(), 2), 0);
  multiplierText = labelHolder ? labelHolder->Find<engine::Label>() : nullptr;
  if (multiplyValue <= 0) multiplyValue = 1;
}

void MultiplierObject::OnActivate() {
  EventManager::OnWin.Subscribe(GameStateHandler::Of(this, &MultiplierObject::DisableMultiplierGate));
  EventManager::OnLose.Subscribe(GameStateHandler::Of(this, &MultiplierObject::DisableMultiplierGate));
}

void MultiplierObject::OnDeactivate() {
  EventManager::OnWin.Unsubscribe(GameStateHandler::Of(this, &MultiplierObject::DisableMultiplierGate));
  EventManager::OnLose.Unsubscribe(GameStateHandler::Of(this, &MultiplierObject::DisableMultiplierGate));
}

void MultiplierObject::OnStart() {
  playerGun = scene().FindComponent<PlayerGun>();
  SetStartPosition();
  SetMultiplierText();
  multiplyValue -= 1;  // from here on: the number of extra bullets
  // Room for a whole fan now, so that the first bullets through the gate in play take none.
  const size_t fan = static_cast<size_t>(std::max(multiplyValue, 0));
  bulletList.reserve(fan);
  stateChangeIndex.reserve(fan);
}

void MultiplierObject::SetMultiplierText() {
  if (multiplierText) multiplierText->SetText(std::to_string(multiplyValue) + "x");
}

// On a loss the gates stay and keep moving; only a win takes them away.
void MultiplierObject::DisableMultiplierGate(GameStates state) {
  if (state == GameStates::Win) object().Activate(false);
}

engine::Animator* MultiplierObject::HitAnimator() const {
  engine::SceneObject* body = ChildObject(ChildObject(gateParent.get(), 0), 0);
  engine::SceneObject* holder = ChildObject(ChildObject(body, 1), 1);
  return holder ? holder->Find<engine::Animator>() : nullptr;
}

void MultiplierObject::OnTriggerEntry(const engine::TriggerHit& hit) {
  engine().log().Write("aa");
  Bullet* bullet = hit.object ? hit.object->FindInParents<Bullet>() : nullptr;
  if (!bullet || bullet->bulletID == gateID || !bullet->canMultiply) return;
  if (engine::Animator* animator = HitAnimator()) animator->SetTrigger(kHitTrigger);
  bullet->bulletID = gateID;
  MultiplyBulletSpread(*bullet, hit.point);
  PlayGameSound(engine(), GameSound::GateChime);
  if (canTurnOff) {
    canTurnOff = false;
    StartRoutine(WaitAndTurnOff());
  }
}

// `from` is where the bullet met the gate: a fast bullet may be well past it when the step's
// entries arrive, and copies starting there would miss a gate right behind this one.
void MultiplierObject::MultiplyBulletSpread(Bullet& bullet, const glm::vec3& from) {
  GetBullets();
  DefineSpreadStates();
  if (multiplyValue <= 0) return;

  const glm::vec3 f = bullet.transform().forward();
  // Without a gun in the scene the copies keep the entering bullet's speed and damage.
  const float speed =
      playerGun ? playerGun->bulletSpeed : (bullet.rb ? glm::length(bullet.rb->velocity()) : 0.f);
  const float damage = playerGun ? playerGun->hitDamage : bullet.damage;
  const float step = spread / static_cast<float>(spreadStateCount);
  engine::Random& random = engine().random();

  for (size_t i = 0; i < bulletList.size(); ++i) {
    Bullet* copy = bulletList[i].get();
    if (std::find(stateChangeIndex.begin(), stateChangeIndex.end(), static_cast<int32_t>(i)) !=
        stateChangeIndex.end())
      calculatedSpread += step;
    if (!copy) continue;
    const float rx = random.Range(-calculatedSpread, calculatedSpread);
    const float ry = random.Range(-calculatedSpread, calculatedSpread);
    const float rz = random.Range(-calculatedSpread, calculatedSpread);
    copy->bulletID = gateID;
    // Degrees turned to radians and added to the unit direction, not renormalised: the speed
    // varies slightly with the tilt, as with the shotgun's volley.
    const glm::vec3 d = f + glm::vec3(rx, ry, rz) * engine::kDegToRad;
    copy->transform().LookAlong(d);
    if (copy->rb) {
      // Moved as a body: a plain move would be undone when bodies are read back after the step.
      copy->rb->Teleport(from);
      copy->rb->SetAngularVelocity(glm::vec3(0.f));
      copy->rb->SetVelocity(d * speed * bulletSpeedMultiplier);
    } else {
      copy->transform().SetPosition(from);
    }
    copy->damage = damage;
  }
}

void MultiplierObject::GetBullets() {
  bulletList.clear();
  ObjectPool* pool = ObjectPool::instance.get();
  for (int32_t i = 0; i < multiplyValue && pool; ++i) {
    engine::SceneObject* copy = pool->GetPooledObject(ObjectTypes::PlayerBullet);
    if (!copy) continue;  // the pool may not grow: this copy is skipped
    copy->Activate(true);
    if (Bullet* bullet = copy->FindInParents<Bullet>()) {
      bulletList.push_back(bullet);
      continue;
    }
    // Without a Bullet it would stay out of the pool for good: hand it back now.
    engine().log().Write("gate: pooled object '" + copy->name() + "' of kind PlayerBullet has no Bullet");
    copy->Activate(false);
  }
}

// The fan widens by spread / spreadStateCount at copy 0 and at every step-th copy after it.
void MultiplierObject::DefineSpreadStates() {
  const int32_t step = std::max(1, static_cast<int32_t>(std::ceil(static_cast<float>(multiplyValue) /
                                                                  static_cast<float>(spreadStateCount))));
  calculatedSpread = 0.f;
  stateChangeIndex.clear();
  for (int32_t i = 0; i < multiplyValue; ++i)
    if (i % step == 0) stateChangeIndex.push_back(i);
}

// One cycle per use: on for turnOffDelay, off for turnOnDuration, then ready again.
engine::Routine MultiplierObject::WaitAndTurnOff() {
  co_await engine::Wait(turnOffDelay);
  if (gateParent) gateParent->Activate(false);
  co_await engine::Wait(turnOnDuration);
  canTurnOff = true;
  if (gateParent) gateParent->Activate(true);
}

}  // namespace gf::game
