/*
 * Keeps one handler on the win and lose events while the component is active, and picks the
 * stinger from the state the event carries. OnStart has the audio service, if there is one, render
 * ahead of play.
 */
#include "game/flow/sound_manager.h"

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "game/flow/event_manager.h"
#include "game/flow/game_sounds.h"

namespace gf::game {

void SoundManager::Reflect(engine::TypeBuilder<SoundManager>&) {}

void SoundManager::OnStart() {
  if (engine::Audio* audio = engine().services().Get<engine::Audio>()) audio->RenderAll();
}

void SoundManager::OnActivate() {
  const auto h = GameStateHandler::Of(this, &SoundManager::PlayStateSound);
  EventManager::OnWin.Subscribe(h);
  EventManager::OnLose.Subscribe(h);
}

void SoundManager::OnDeactivate() {
  // Has to name the same object and method as in OnActivate, since that pair identifies the
  // subscription to remove.
  const auto h = GameStateHandler::Of(this, &SoundManager::PlayStateSound);
  EventManager::OnWin.Unsubscribe(h);
  EventManager::OnLose.Unsubscribe(h);
}

void SoundManager::PlayStateSound(GameStates currentGameState) {
  if (currentGameState == GameStates::Win) PlayGameSound(engine(), GameSound::WinStinger);
  if (currentGameState == GameStates::Lose) PlayGameSound(engine(), GameSound::LoseStinger);
}

}  // namespace gf::game
