/*
 * Keeps the recorded game state in step with the event bus and turns a press into the start of
 * play. Activation subscribes ChangeGameState to all four events and deactivation removes it, so
 * the bus reaches the state only in between. OnFrame does not set the state itself: it raises the
 * start event, and the subscription does the rest.
 */
#include "game/flow/game_manager.h"

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/singleton.h"
#include "game/flow/event_manager.h"
#include "game/flow/game_canvas_query.h"

namespace gf::game {

engine::Ref<GameManager> GameManager::instance;

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
  t.Field("inputOpen", &GameManager::inputOpen, engine::kHidden);
  t.Field("movementBase", &GameManager::movementBase);
  t.Field("currentGameState", &GameManager::currentGameState, engine::kHidden);
}

void GameManager::OnCreate() {
  engine::ClaimInstance(instance, this);
  inputOpen = true;
}

void GameManager::OnActivate() {
  const auto h = GameStateHandler::Of(this, &GameManager::ChangeGameState);
  EventManager::OnStart.Subscribe(h);
  EventManager::OnBegin.Subscribe(h);
  EventManager::OnLose.Subscribe(h);
  EventManager::OnWin.Subscribe(h);
}

void GameManager::OnDeactivate() {
  // Builds a new handler equal to the one from OnActivate, since equality rests on the object and
  // the operation; no copy has to be stored.
  const auto h = GameStateHandler::Of(this, &GameManager::ChangeGameState);
  EventManager::OnStart.Unsubscribe(h);
  EventManager::OnBegin.Unsubscribe(h);
  EventManager::OnLose.Unsubscribe(h);
  EventManager::OnWin.Unsubscribe(h);
}

void GameManager::OnFrame() {
  // In this order: the UI raycast runs only on a press in Begin.
  if (currentGameState != GameStates::Begin) return;
  if (!engine().input().PrimaryWentDown()) return;
  if (IsPointerOverUIObject()) return;
  // The raise calls ChangeGameState before it returns, and with InGame stored the state test above
  // stops later frames from starting play again.
  EventManager::StartEvent(GameStates::InGame);
}

namespace {
bool IsOnOrBelow(const engine::SceneObject& object, const engine::SceneObject& ancestor) {
  for (const engine::Transform* t = &object.transform(); t; t = t->parent())
    if (&t->object() == &ancestor) return true;
  return false;
}
}  // namespace

bool GameManager::IsPointerOverUIObject() const {
  const auto* query = engine().services().Get<GameCanvasQuery>();
  if (!query) return false;
  const engine::SceneObject* canvas = query->GameCanvas();
  if (!canvas) return false;  // a scene without screens: every press may start play
  std::vector<engine::SceneObject*> hits;
  query->RaycastAll(engine().input().pointerPosition(), hits);
  // Tests every hit, not just the topmost, so a button covered by another element still blocks the
  // press.
  for (const engine::SceneObject* hit : hits)
    if (hit && IsOnOrBelow(*hit, *canvas) && query->HasButton(*hit)) return true;
  return false;
}

}  // namespace gf::game
