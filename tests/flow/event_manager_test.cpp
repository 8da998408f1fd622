// The state-event bus: list order, duplicates, removal of the last equal handler, and raises that
// change the list while they run.
#include "game/flow/event_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf::game {
namespace {

// Writes one journal entry per call, made of tag, method and state: A on the listener "x" with
// Begin gives "x.A:Begin". The two methods share a signature, so handlers can differ by operation
// alone.
struct Listener {
  std::string tag;
  std::vector<std::string>* journal;
  void A(GameStates s) { journal->push_back(tag + ".A:" + GameStateName(s)); }
  void B(GameStates s) { journal->push_back(tag + ".B:" + GameStateName(s)); }
};

// The event lists are static and outlive a test, so they are cleared on both sides of each one.
// Both listeners write to one journal, which makes the call order between them visible.
class EventBus : public ::testing::Test {
 protected:
  void SetUp() override { EventManager::ClearAll(); }
  void TearDown() override { EventManager::ClearAll(); }
  std::vector<std::string> journal;
  Listener x{"x", &journal}, y{"y", &journal};
};

using Strings = std::vector<std::string>;

TEST_F(EventBus, RaisingWithNoSubscribersDoesNothing) {
  EventManager::StartEvent(GameStates::Begin);
  EventManager::BeginEvent(GameStates::Begin);
  EventManager::WinEvent(GameStates::Win);
  EventManager::LoseEvent(GameStates::Lose);
  EXPECT_TRUE(journal.empty());
  // The second half covers a list that was filled and emptied again, besides the lists that start
  // out empty.
  EventManager::OnWin.Subscribe(GameStateHandler::Of(&x, &Listener::A));
  EventManager::OnWin.Unsubscribe(GameStateHandler::Of(&x, &Listener::A));
  EventManager::WinEvent(GameStates::Win);  // emptied again
  EXPECT_TRUE(journal.empty());
}

// The list is x.A, y.A, x.A. Taking out the last x.A leaves x.A, y.A, while taking out the first
// would leave y.A, x.A, so the order of the second journal tells the two apart.
TEST_F(EventBus, TwiceSubscribedRunsTwiceAndOneUnsubscribeRemovesTheLastOne) {
  auto xa = GameStateHandler::Of(&x, &Listener::A);
  EventManager::OnStart.Subscribe(xa);
  EventManager::OnStart.Subscribe(GameStateHandler::Of(&y, &Listener::A));
  EventManager::OnStart.Subscribe(xa);
  EventManager::StartEvent(GameStates::Begin);
  EXPECT_EQ(journal, (Strings{"x.A:Begin", "y.A:Begin", "x.A:Begin"}));

  journal.clear();
  EventManager::OnStart.Unsubscribe(xa);
  EventManager::StartEvent(GameStates::InGame);
  EXPECT_EQ(journal, (Strings{"x.A:InGame", "y.A:InGame"})) << "the last occurrence goes, the first stays";
}

// Each Unsubscribe matches the subscribed handler in one half only, the object or the operation.
// Neither removes it, and asking for a handler that is not in the list does no harm.
TEST_F(EventBus, HandlersAreEqualOnlyForTheSameObjectAndOperation) {
  EventManager::OnLose.Subscribe(GameStateHandler::Of(&x, &Listener::A));
  EventManager::OnLose.Unsubscribe(GameStateHandler::Of(&x, &Listener::B));  // other operation
  EventManager::OnLose.Unsubscribe(GameStateHandler::Of(&y, &Listener::A));  // other object
  EventManager::LoseEvent(GameStates::Lose);
  EXPECT_EQ(journal, (Strings{"x.A:Lose"}));
}

TEST_F(EventBus, EventsAreSeparateAndCarryAnyValue) {
  EventManager::OnWin.Subscribe(GameStateHandler::Of(&x, &Listener::A));
  EventManager::OnLose.Subscribe(GameStateHandler::Of(&y, &Listener::B));
  EventManager::WinEvent(GameStates::Lose);  // the bus does not relate value and event
  EventManager::LoseEvent(GameStates::Win);
  // OnStart has no subscriber here, so this raise must add nothing to the journal.
  EventManager::StartEvent(GameStates::Begin);
  EXPECT_EQ(journal, (Strings{"x.A:Lose", "y.B:Win"}));
}

// Unsubscribes itself and subscribes another handler while the raise runs.
struct SelfRemover {
  std::vector<std::string>* journal;
  Listener* late;
  // When this runs in the first raise, y.A is still waiting its turn and y.B is not in the list.
  // One call thus removes the running handler, removes a later one and adds a new one.
  void Handle(GameStates) {
    journal->push_back("remover");
    EventManager::OnWin.Unsubscribe(GameStateHandler::Of(this, &SelfRemover::Handle));
    EventManager::OnWin.Unsubscribe(GameStateHandler::Of(late, &Listener::A));
    EventManager::OnWin.Subscribe(GameStateHandler::Of(late, &Listener::B));
  }
};

TEST_F(EventBus, ARaiseWalksTheListItStartedWith) {
  // The remover lives on the stack while the event list is static. Its handler takes itself out
  // during the first raise, and TearDown clears whatever remains.
  SelfRemover remover{&journal, &y};
  EventManager::OnWin.Subscribe(GameStateHandler::Of(&x, &Listener::A));
  EventManager::OnWin.Subscribe(GameStateHandler::Of(&remover, &SelfRemover::Handle));
  EventManager::OnWin.Subscribe(GameStateHandler::Of(&y, &Listener::A));  // removed mid-raise, still called
  EventManager::WinEvent(GameStates::Win);
  EXPECT_EQ(journal, (Strings{"x.A:Win", "remover", "y.A:Win"})) << "y.B was subscribed during the raise";

  journal.clear();
  // The second raise walks the changed list. The remover is gone from it, so y.B is not subscribed
  // a second time.
  EventManager::WinEvent(GameStates::Win);
  EXPECT_EQ(journal, (Strings{"x.A:Win", "y.B:Win"}));
}

}  // namespace
}  // namespace gf::game
