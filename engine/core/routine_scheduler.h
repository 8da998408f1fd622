#pragma once
// Runs the started routines and the delayed calls by name.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace gf::engine {

class Component;
struct MethodInfo;
struct Time;
class Log;

class RoutineScheduler {
 public:
  RoutineScheduler(const Time& time, Log& log) : time_(time), log_(log) {}
  ~RoutineScheduler();

  RoutineId Start(Component& owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  bool IsRunning(RoutineId id) const;
  size_t runningCount() const;

  // Resumes routines whose wait is over: seconds and next-frame waits after the frame's updates,
  // end-of-frame waits after drawing.
  void ResumeAfterUpdate();
  void ResumeEndOfFrame();

  // Delayed calls.
  void CallAfter(Component& owner, const MethodInfo& method, float seconds);
  void CancelCalls(const Component& owner);
  void CancelCalls(const Component& owner, std::string_view method);
  bool IsCallPending(const Component& owner, std::string_view method) const;
  void RunDueCalls();

  // Room made at load for `routines` routines and `calls` delayed calls more than are running or
  // pending now, all at once (a level's bullets hitting together): spare entries made, and room
  // in the lists for them, so starting them in play takes nothing from the heap.
  void MakeRoomFor(size_t routines, size_t calls);

  const Time& time() const { return time_; }
  // Drops everything without resuming (engine shutdown).
  void Clear();

 private:
  struct Entry {
    RoutineId id = 0;
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;  // for matching after the owner is gone
    Routine top;
    RoutineState state;
    bool stopped = false;
    bool running = false;
  };
  struct Call {
    uint64_t id = 0;  // in the order made: calls_ stays sorted by it
    Ref<Component> owner;
    const Component* ownerRaw = nullptr;
    const MethodInfo* method = nullptr;
    double due = 0.0;
    bool cancelled = false;
  };

  void ResumeEntry(Entry& e);
  // A call leaves the owner's pending count when it is cancelled or taken out to run.
  static void Unpend(Call& c);
  void Sweep();
  bool ReadyAfterUpdate(const Entry& e) const;

  const Time& time_;
  Log& log_;
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::unique_ptr<Entry>> spareEntries_;  // finished ones, reused by Start
  std::vector<Call> calls_;
  std::vector<Call> spareDue_;               // RunDueCalls' list, kept for its capacity
  std::vector<Call>* runningDue_ = nullptr;  // the due calls being run, for cancels issued meanwhile
  RoutineId nextId_ = 1;
  uint64_t nextCallId_ = 1;
  int resumeDepth_ = 0;
};

}  // namespace gf::engine
