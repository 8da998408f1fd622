#pragma once
// The static state-event bus: four events, each an immutable list of handlers.
//
// Subscribing or unsubscribing replaces a list as a whole, so a raise walks the list it started
// with: a handler that (un)subscribes during a raise changes later raises only, and every handler
// of the starting list is still called. The lists outlive scenes; components subscribe when
// enabled and unsubscribe when disabled, so they hold only the running scene's components.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/flow/game_states.h"

namespace gf::game {

// One component object and one of its operations taking a GameStates value. Two handlers are
// equal when both the object and the operation are the same.
class GameStateHandler {
 public:
  template <class T>
  static GameStateHandler Of(T* target, void (T::*operation)(GameStates)) {
    static_assert(sizeof(operation) <= sizeof(OperationKey), "member pointer larger than expected");
    GameStateHandler h;
    h.target_ = target;
    h.operationType_ = std::type_index(typeid(operation));
    std::memcpy(h.operationKey_.data(), &operation, sizeof(operation));
    h.call_ = [target, operation](GameStates s) { (target->*operation)(s); };
    if constexpr (std::is_base_of_v<engine::Component, T>) h.life_ = target->lifeToken();
    return h;
  }

  bool operator==(const GameStateHandler& o) const {
    return target_ == o.target_ && operationType_ == o.operationType_ && operationKey_ == o.operationKey_;
  }
  // A handler whose component was destroyed without unsubscribing is skipped, never called.
  void operator()(GameStates state) const {
    if (life_ && !life_->alive) return;
    call_(state);
  }

 private:
  using OperationKey = std::array<unsigned char, 2 * sizeof(void*)>;
  GameStateHandler() : operationType_(typeid(void)) {}

  const void* target_ = nullptr;
  std::type_index operationType_;
  OperationKey operationKey_{};
  std::function<void(GameStates)> call_;
  std::shared_ptr<engine::LifeToken> life_;
};

class GameStateEvent {
 public:
  // Appends to the end of the list; the same handler may be in the list more than once.
  void Subscribe(const GameStateHandler& handler);
  // Removes the last occurrence of an equal handler; no occurrence leaves the list as it is.
  void Unsubscribe(const GameStateHandler& handler);
  // Calls every handler of the current list in order; an empty list does nothing.
  void Raise(GameStates state) const;

  size_t subscriberCount() const { return handlers_ ? handlers_->size() : 0; }
  void Clear() { handlers_.reset(); }

 private:
  using List = std::vector<GameStateHandler>;
  std::shared_ptr<const List> handlers_;
};

class EventManager {
 public:
  EventManager() = delete;

  static GameStateEvent OnStart;
  static GameStateEvent OnBegin;
  static GameStateEvent OnWin;
  static GameStateEvent OnLose;

  // The bus does not relate the value to the event: handlers switch on the value they receive.
  static void StartEvent(GameStates currentGameState) { OnStart.Raise(currentGameState); }
  static void BeginEvent(GameStates currentGameState) { OnBegin.Raise(currentGameState); }
  static void WinEvent(GameStates currentGameState) { OnWin.Raise(currentGameState); }
  static void LoseEvent(GameStates currentGameState) { OnLose.Raise(currentGameState); }

  // Empties all four lists (tests that leave handlers behind on purpose).
  static void ClearAll();
};

}  // namespace gf::game
