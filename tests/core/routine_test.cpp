// Timed routines and delayed calls by name.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/address_sanitizer.h"
#include "tests/core/test_support.h"

namespace gf::engine::testing {
namespace {

class Runner : public Component {
  GF_COMPONENT(Runner)
 public:
  std::vector<std::string> log;
  int64_t frameOfLastStep = -1;

  Routine WaitThenMark(float seconds) {
    log.push_back("begin");
    co_await Wait(seconds);
    log.push_back("after-wait");
    frameOfLastStep = engine().time().framesDone;
  }
  Routine EndOfFrameSteps() {
    co_await EndOfFrame();
    log.push_back("eof1");
    co_await NextFrame();
    log.push_back("next");
  }
  Routine Inner() {
    log.push_back("inner-begin");
    co_await Wait(0.1f);
    log.push_back("inner-end");
  }
  Routine Outer() {
    co_await Inner();
    log.push_back("outer-end");
  }
  Routine Forever() {
    for (;;) {
      log.push_back("tick");
      co_await NextFrame();
    }
  }
  Routine WaitsForAnother(RoutineId other) {
    co_await WaitFor(other);
    log.push_back("other-done");
  }
  void Ping() { log.push_back("ping"); }
  void Pong() { log.push_back("pong"); }
  void StopPing() {
    log.push_back("stop-ping");
    CancelCalls("Ping");
  }
};
void Runner::Reflect(TypeBuilder<Runner>& t) {
  t.Method("Ping", &Runner::Ping);
  t.Method("Pong", &Runner::Pong);
  t.Method("StopPing", &Runner::StopPing);
}

struct RoutineFixture : ::testing::Test {
  LiveScene live;
  Runner* runner = live.scene->CreateObject("Runner")->Attach<Runner>();
};

TEST_F(RoutineFixture, WaitOfScaledSecondsEndsOnTheExpectedFrame) {
  runner->StartRoutine(runner->WaitThenMark(1.5f));
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin"}))
      << "a started routine runs up to its first wait";
  live.Frames(89);
  EXPECT_EQ(runner->log.size(), 1u);
  live.Frames(1);
  ASSERT_EQ(runner->log.size(), 2u);
  EXPECT_EQ(runner->frameOfLastStep, 89) << "the 90th frame (time 1.5 s) resumes it";
}

TEST_F(RoutineFixture, TimeScaleZeroStandsWaitsStill) {
  runner->StartRoutine(runner->WaitThenMark(0.5f));
  live.engine.time().timeScale = 0.f;
  live.Frames(120);
  EXPECT_EQ(runner->log.size(), 1u);
  live.engine.time().timeScale = 1.f;
  live.Frames(30);
  EXPECT_EQ(runner->log.size(), 2u);
}

TEST_F(RoutineFixture, EndOfFrameAndNextFrame) {
  runner->StartRoutine(runner->EndOfFrameSteps());
  EXPECT_TRUE(runner->log.empty());
  live.Frames(1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"eof1"}));
  live.Frames(1);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"eof1", "next"}));
}

TEST_F(RoutineFixture, AwaitingARoutineRunsItInsideAndResumesAfterIt) {
  runner->StartRoutine(runner->Outer());
  live.Frames(10);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"inner-begin", "inner-end", "outer-end"}));
}

TEST_F(RoutineFixture, RoutineCanWaitForAnIndependentRoutine) {
  RoutineId other = runner->StartRoutine(runner->WaitThenMark(0.2f));
  runner->StartRoutine(runner->WaitsForAnother(other));
  live.Frames(5);
  EXPECT_EQ(runner->log.back(), "begin");
  live.Frames(20);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"begin", "after-wait", "other-done"}));
}

TEST_F(RoutineFixture, DeactivationStopsRoutinesAndReactivationDoesNotRestartThem) {
  runner->StartRoutine(runner->Forever());
  live.Frames(3);
  const size_t ticks = runner->log.size();
  runner->object().Activate(false);
  live.Frames(3);
  runner->object().Activate(true);
  live.Frames(3);
  EXPECT_EQ(runner->log.size(), ticks);
  EXPECT_EQ(live.engine.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, StopRoutineOnRequestAndDestroyOfTheOwner) {
  RoutineId id = runner->StartRoutine(runner->Forever());
  runner->StopRoutine(id);
  live.Frames(2);
  EXPECT_EQ(runner->log.size(), 1u);
  runner->StartRoutine(runner->Forever());
  live.scene->Destroy(runner->object());
  live.Frames(2);
  EXPECT_EQ(live.engine.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, DelayedCallsRunByNameAndCancel) {
  runner->CallAfter("Ping", 0.1f);
  runner->CallAfter("Pong", 0.05f);
  live.Frames(10);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"pong", "ping"}));
  runner->CallAfter("Ping", 0.1f);
  runner->CancelCalls();
  live.Frames(10);
  EXPECT_EQ(runner->log.size(), 2u);
}

TEST_F(RoutineFixture, ACallCancelsALaterCallDueInTheSameFrame) {
  runner->CallAfter("StopPing", 0.05f);
  runner->CallAfter("Ping", 0.06f);
  runner->CallAfter("Pong", 0.06f);
  live.Frames(1, 0.1f);  // all three are due in this frame, in their order
  EXPECT_EQ(runner->log, (std::vector<std::string>{"stop-ping", "pong"}));
  EXPECT_FALSE(runner->IsCallPending("Ping"));
}

// Finished routines leave their places (and frames) for the next ones: a new routine must start
// clean, and the old one's id must not read as running again.
TEST_F(RoutineFixture, RoutinesStartedAfterOthersFinishedRunOnTheirOwn) {
  const RoutineId first = runner->StartRoutine(runner->WaitThenMark(0.05f));
  live.Frames(5);
  ASSERT_EQ(runner->log, (std::vector<std::string>{"begin", "after-wait"}));
  EXPECT_FALSE(live.engine.routines().IsRunning(first));
  runner->log.clear();
  const RoutineId second = runner->StartRoutine(runner->Outer());
  const RoutineId third = runner->StartRoutine(runner->EndOfFrameSteps());
  EXPECT_NE(second, first);
  EXPECT_FALSE(live.engine.routines().IsRunning(first));
  EXPECT_EQ(live.engine.routines().runningCount(), 2u);
  live.Frames(10);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"inner-begin", "eof1", "next", "inner-end", "outer-end"}));
  EXPECT_FALSE(live.engine.routines().IsRunning(third));
  EXPECT_EQ(live.engine.routines().runningCount(), 0u);
}

TEST_F(RoutineFixture, DisablingTheComponentCancelsItsDelayedCalls) {
  runner->CallAfter("Ping", 0.1f);
  EXPECT_TRUE(runner->IsCallPending("Ping"));
  runner->SetEnabled(false);
  runner->SetEnabled(true);
  live.Frames(10);
  EXPECT_TRUE(runner->log.empty());
}

// A component keeps count of its pending calls so that cancelling skips the walk: the count must
// follow calls run, cancelled by name and cancelled all at once, in any order.
TEST_F(RoutineFixture, CancellingFindsTheCallsStillPendingWhicheverRanFirst) {
  runner->CallAfter("Ping", 0.3f);   // made first, runs last
  runner->CallAfter("Pong", 0.05f);  // made last, runs first
  live.Frames(6);
  ASSERT_EQ(runner->log, (std::vector<std::string>{"pong"}));
  runner->CancelCalls();  // the one left is not the latest made
  live.Frames(30);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"pong"}));
  runner->CallAfter("Ping", 0.05f);
  runner->CallAfter("Pong", 0.05f);
  runner->CancelCalls("Ping");
  EXPECT_TRUE(runner->IsCallPending("Pong"));
  runner->SetEnabled(false);
  runner->SetEnabled(true);
  EXPECT_FALSE(runner->IsCallPending("Pong"));
  runner->CallAfter("Ping", 0.05f);
  live.Frames(6);
  EXPECT_EQ(runner->log, (std::vector<std::string>{"pong", "ping"}));
}

// Room made at load for routines that play starts many of at once: each kind's frame size is read
// from one made and not started, and that many frames of each wait in the kept bins (kinds whose
// frames share a bin counted together), so starting them all takes none from the heap.
TEST_F(RoutineFixture, FramesKeptForRoutinesStartedManyAtOnceComeFromTheKeptBins) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "frames go back to the heap under the address sanitizer";
  constexpr size_t kEach = 300;  // more than anything else here starts at once
  const std::size_t sizes[] = {runner->WaitThenMark(1.f).frameBytes(),
                               runner->EndOfFrameSteps().frameBytes()};
  ASSERT_GT(sizes[0], 0u);
  KeepRoutineFrames(sizes, kEach);
  const std::size_t made = RoutineFramesMade();
  for (size_t i = 0; i < kEach; ++i) {
    runner->StartRoutine(runner->WaitThenMark(0.5f));
    runner->StartRoutine(runner->EndOfFrameSteps());
  }
  EXPECT_EQ(RoutineFramesMade(), made) << "frames of " << sizes[0] << " and " << sizes[1] << " bytes";
  live.Frames(40);
  EXPECT_EQ(std::count(runner->log.begin(), runner->log.end(), "after-wait"), static_cast<long>(kEach));
  EXPECT_EQ(std::count(runner->log.begin(), runner->log.end(), "next"), static_cast<long>(kEach));
  // Done and started again, they take the same frames.
  runner->StartRoutine(runner->WaitThenMark(0.5f));
  EXPECT_EQ(RoutineFramesMade(), made);
}

TEST_F(RoutineFixture, UnknownMethodNameIsLoggedNotCalled) {
  runner->CallAfter("NoSuchMethod", 0.f);
  ASSERT_FALSE(live.engine.log().lines().empty());
  EXPECT_NE(live.engine.log().lines().back().find("NoSuchMethod"), std::string::npos);
}

}  // namespace
}  // namespace gf::engine::testing
