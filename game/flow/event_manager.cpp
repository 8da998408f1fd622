/*
 * Every edit copies the current vector, changes the copy and swaps it in through handlers_, so the
 * cost of a subscription grows with the list while a raise copies no handlers.
 */
#include "game/flow/event_manager.h"

namespace gf::game {

GameStateEvent EventManager::OnStart;
GameStateEvent EventManager::OnBegin;
GameStateEvent EventManager::OnWin;
GameStateEvent EventManager::OnLose;

void GameStateEvent::Subscribe(const GameStateHandler& handler) {
  auto next = handlers_ ? std::make_shared<List>(*handlers_) : std::make_shared<List>();
  next->push_back(handler);
  handlers_ = std::move(next);
}

void GameStateEvent::Unsubscribe(const GameStateHandler& handler) {
  if (!handlers_) return;
  // Counts down from the end; testing before the decrement keeps the unsigned index in range
  // inside the body: with three handlers i takes 2, 1, 0.
  for (size_t i = handlers_->size(); i-- > 0;) {
    if ((*handlers_)[i] == handler) {
      auto next = std::make_shared<List>(*handlers_);
      next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
      handlers_ = std::move(next);
      return;
    }
  }
}

void GameStateEvent::Raise(GameStates state) const {
  // Holding the list keeps it alive while handlers replace handlers_.
  const std::shared_ptr<const List> list = handlers_;
  if (!list) return;
  for (const GameStateHandler& h : *list) h(state);
}

void EventManager::ClearAll() {
  OnStart.Clear();
  OnBegin.Clear();
  OnWin.Clear();
  OnLose.Clear();
}

}  // namespace gf::game
