/*
 * Turns the scene's start and the level's outcome into state events: Begin from OnStart, Win or
 * Lose from the two outcome methods. Both outcome methods set isLevelEnd before they raise their
 * event, so a subscriber that reads the flag while handling it already finds it true.
 */
#include "game/flow/level_manager.h"

#include "engine/core/singleton.h"
#include "game/flow/event_manager.h"

namespace gf::game {

engine::Ref<LevelManager> LevelManager::instance;

void LevelManager::Reflect(engine::TypeBuilder<LevelManager>& t) {
  t.Field("isLevelEnd", &LevelManager::isLevelEnd, engine::kHidden);
  t.Field("endLevelMinMaxHeight", &LevelManager::endLevelMinMaxHeight);
  t.Field("endLevelRotationSpeed", &LevelManager::endLevelRotationSpeed);
  t.Field("endLevelUpDownSpeed", &LevelManager::endLevelUpDownSpeed);
  t.Method("LevelCompleted", &LevelManager::LevelCompleted);
  t.Method("LevelFailed", &LevelManager::LevelFailed);
}

void LevelManager::OnCreate() {
  engine::ClaimInstance(instance, this);
  isLevelEnd = false;
}

void LevelManager::OnStart() {
  EventManager::StartEvent(GameStates::Begin);
}

void LevelManager::LevelCompleted() {
  isLevelEnd = true;
  EventManager::WinEvent(GameStates::Win);
}

void LevelManager::LevelFailed() {
  isLevelEnd = true;
  EventManager::LoseEvent(GameStates::Lose);
}

}  // namespace gf::game
