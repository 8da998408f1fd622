/*
 * Switches the level between its play and win views. While active it has ChangeCamera subscribed
 * to both OnStart and OnWin, and the state passed along, not the event raised, decides the view.
 * Playing the animator state makes the switch; currentVirtualCamera records the camera that goes
 * with it.
 */
#include "game/flow/camera_manager.h"

#include "engine/anim/animator.h"
#include "game/flow/constant_container.h"
#include "game/flow/event_manager.h"

namespace gf::game {

void CameraManager::Reflect(engine::TypeBuilder<CameraManager>& t) {
  t.Field("playVirtualCamera", &CameraManager::playVirtualCamera);
  t.Field("winVirtualCamera", &CameraManager::winVirtualCamera);
  t.Field("currentVirtualCamera", &CameraManager::currentVirtualCamera, engine::kHidden);
}

void CameraManager::OnCreate() {
  _anim = object().Find<engine::Animator>();
}

void CameraManager::OnActivate() {
  const auto h = GameStateHandler::Of(this, &CameraManager::ChangeCamera);
  EventManager::OnStart.Subscribe(h);
  EventManager::OnWin.Subscribe(h);
}

void CameraManager::OnDeactivate() {
  // Built anew instead of stored, so it must name the same object and method as in OnActivate to
  // match that subscription.
  const auto h = GameStateHandler::Of(this, &CameraManager::ChangeCamera);
  EventManager::OnStart.Unsubscribe(h);
  EventManager::OnWin.Unsubscribe(h);
}

void CameraManager::ChangeCamera(GameStates currentGameState) {
  switch (currentGameState) {
    case GameStates::Begin:
    case GameStates::InGame:
    case GameStates::Lose:
      // Without an animator the view stays, but currentVirtualCamera is still updated.
      if (_anim) _anim->Play(ConstantContainer::CameraNames::PLAY_CAM);
      currentVirtualCamera = playVirtualCamera;
      break;
    case GameStates::Win:
      if (_anim) _anim->Play(ConstantContainer::CameraNames::WIN_CAM);
      currentVirtualCamera = winVirtualCamera;
      break;
    default:
      break;
  }
}

}  // namespace gf::game
