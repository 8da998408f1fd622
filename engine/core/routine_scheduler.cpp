#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/address_sanitizer.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace gf::engine {

namespace {
// Accumulated frame times carry rounding noise; a wait of 1.5 s at 60 frames per second must end
// on the 90th frame, not the 91st.
constexpr double kTimeEpsilon = 1e-6;

RoutineState& StateOf(std::coroutine_handle<Routine::promise_type> h) {
  return *h.promise().state;
}
}  // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  RoutineState& s = StateOf(h);
  s.leaf = h;
  s.wait = RoutineWait::Seconds;
  s.resumeAt = s.scheduler->time().elapsed + static_cast<double>(seconds);
}

void WaitEndOfFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  RoutineState& s = StateOf(h);
  s.leaf = h;
  s.wait = RoutineWait::EndOfFrame;
}

void WaitNextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  RoutineState& s = StateOf(h);
  s.leaf = h;
  s.wait = RoutineWait::NextFrame;
  s.waitFrame = s.scheduler->time().framesDone;
}

WaitRoutine WaitFor(RoutineId id) {
  return {id};
}

bool WaitRoutine::await_ready() const noexcept {
  return id == 0;
}

void WaitRoutine::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
  RoutineState& s = StateOf(h);
  s.leaf = h;
  s.wait = RoutineWait::Routine;
  s.waitFor = id;
}

namespace {

// Frames up to this size are recycled, in bins 64 bytes apart; bigger ones use the heap.
constexpr std::size_t kFrameBinBytes = 64, kFrameBins = 32;

// Plain data, so it can still be read after the thread's bins are gone at exit.
thread_local bool t_frameBinsGone = false;

struct FrameBins {
  std::array<std::vector<void*>, kFrameBins> bins;
  std::array<std::size_t, kFrameBins> made{};  // frames made from the heap, by bin
  ~FrameBins() {
    for (auto& bin : bins)
      for (void* frame : bin) ::operator delete(frame);
    t_frameBinsGone = true;
  }
};
thread_local FrameBins t_frameBins;

// Under the address sanitizer frames go straight back to the heap, so it still catches a frame
// used after it was destroyed.
constexpr bool kRecycleFrames = !kUnderAddressSanitizer;

std::size_t FrameBin(std::size_t size) {
  return (size + kFrameBinBytes - 1) / kFrameBinBytes - 1;
}

thread_local std::size_t t_lastFrameBytes = 0;
thread_local std::size_t t_framesMade = 0;

void* FrameFromHeap(std::size_t bytes) {
  void* frame = ::operator new(bytes);
  ++t_framesMade;
  return frame;
}

// A bin's frame made from the heap. Every frame of a bin is either in use or on the bin: the bin
// gets room for all of them as each is made, so giving one back (mostly in the frame's sweep, in
// play) never grows the bin.
void* MakeBinFrame(std::size_t bin) {
  void* frame = FrameFromHeap((bin + 1) * kFrameBinBytes);
  std::vector<void*>& free = t_frameBins.bins[bin];
  if (const std::size_t made = ++t_frameBins.made[bin]; free.capacity() < made) {
    try {
      free.reserve(2 * made);
    } catch (...) {  // no room: GiveRoutineFrame hands the frame back to the heap instead
    }
  }
  return frame;
}

}  // namespace

void* TakeRoutineFrame(std::size_t size) {
  t_lastFrameBytes = size;
  const std::size_t bin = FrameBin(size);
  if (!kRecycleFrames || bin >= kFrameBins || t_frameBinsGone) return FrameFromHeap(size);
  std::vector<void*>& free = t_frameBins.bins[bin];
  if (free.empty()) return MakeBinFrame(bin);
  void* frame = free.back();
  free.pop_back();
  return frame;
}

std::size_t LastRoutineFrameBytes() noexcept {
  return t_lastFrameBytes;
}

std::size_t RoutineFramesMade() noexcept {
  return t_framesMade;
}

void KeepRoutineFrames(std::span<const std::size_t> frameBytes, std::size_t count) {
  if (!kRecycleFrames || t_frameBinsGone) return;
  std::array<std::size_t, kFrameBins> wanted{};
  for (const std::size_t size : frameBytes)
    if (const std::size_t bin = FrameBin(size); bin < kFrameBins) wanted[bin] += count;
  try {
    for (std::size_t bin = 0; bin < kFrameBins; ++bin) {
      std::vector<void*>& free = t_frameBins.bins[bin];
      while (free.size() < wanted[bin]) {
        void* frame = MakeBinFrame(bin);
        if (free.size() == free.capacity()) {  // the bin could not grow: keep what there is
          ::operator delete(frame);
          --t_frameBins.made[bin];
          return;
        }
        free.push_back(frame);
      }
    }
  } catch (...) {  // no memory at load: play makes what it needs as before
  }
}

void GiveRoutineFrame(void* frame, std::size_t size) noexcept {
  const std::size_t bin = FrameBin(size);
  if (!kRecycleFrames || bin >= kFrameBins || t_frameBinsGone) {
    ::operator delete(frame);
    return;
  }
  try {
    t_frameBins.bins[bin].push_back(frame);
  } catch (...) {  // no room to keep it: it goes back to the heap
    ::operator delete(frame);
  }
}

RoutineScheduler::~RoutineScheduler() {
  Clear();
}

void RoutineScheduler::Clear() {
  entries_.clear();
  spareEntries_.clear();
  for (Call& c : calls_)
    if (!c.cancelled) Unpend(c);
  calls_.clear();
}

void RoutineScheduler::Unpend(Call& c) {
  if (Component* owner = c.owner.get(); owner && owner->pendingCalls_ > 0) --owner->pendingCalls_;
}

void RoutineScheduler::MakeRoomFor(size_t routines, size_t calls) {
  // Every entry is running or spare, and either list may hold all of them.
  const size_t all = entries_.size() + std::max(spareEntries_.size(), routines);
  entries_.reserve(all);
  spareEntries_.reserve(all);
  while (spareEntries_.size() < routines) spareEntries_.push_back(std::make_unique<Entry>());
  // The due list may take every pending call at once.
  calls_.reserve(calls_.size() + calls);
  spareDue_.reserve(calls_.capacity());
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.valid()) return 0;
  std::unique_ptr<Entry> e;
  if (spareEntries_.empty()) {
    e = std::make_unique<Entry>();
    // Every entry is running or spare: both lists get room for all of them as one is made, so a
    // sweep that finishes many at once (in play) never grows the spare list.
    if (const size_t made = entries_.size() + 1; spareEntries_.capacity() < made) {
      entries_.reserve(2 * made);
      spareEntries_.reserve(2 * made);
    }
  } else {
    e = std::move(spareEntries_.back());
    spareEntries_.pop_back();
  }
  e->id = nextId_++;
  e->owner = &owner;
  e->ownerRaw = &owner;
  e->state.scheduler = this;
  e->top = std::move(routine);
  e->top.handle().promise().state = &e->state;
  e->state.leaf = e->top.handle();
  Entry& ref = *e;
  entries_.push_back(std::move(e));
  ResumeEntry(ref);  // runs up to its first wait, as a started routine should
  return ref.id;
}

void RoutineScheduler::ResumeEntry(Entry& e) {
  if (e.stopped || e.state.done) return;
  ++resumeDepth_;
  e.running = true;
  e.state.wait = RoutineWait::None;
  e.state.leaf.resume();
  e.running = false;
  --resumeDepth_;
  if (e.state.error) {
    try {
      std::rethrow_exception(e.state.error);
    } catch (const std::exception& ex) {
      log_.Write(std::string("routine: stopped by an error: ") + ex.what());
    } catch (...) {
      log_.Write("routine: stopped by an unknown error");
    }
    e.state.error = nullptr;
    e.stopped = true;
  }
  if (e.stopped && !e.state.done) e.top = Routine{};  // its frames can go now that it is suspended
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& e : entries_) {
    if (e->id != id || e->stopped) continue;
    e->stopped = true;
    if (!e->running) e->top = Routine{};
  }
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (auto& e : entries_) {
    if (e->ownerRaw != &owner || e->stopped) continue;
    e->stopped = true;
    if (!e->running) e->top = Routine{};
  }
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
  for (const auto& e : entries_)
    if (e->id == id) return !e->stopped && !e->state.done;
  return false;
}

size_t RoutineScheduler::runningCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const auto& e) { return !e->stopped && !e->state.done; }));
}

bool RoutineScheduler::ReadyAfterUpdate(const Entry& e) const {
  switch (e.state.wait) {
    case RoutineWait::Seconds:
      return time_.elapsed + kTimeEpsilon >= e.state.resumeAt;
    case RoutineWait::NextFrame:
      return time_.framesDone > e.state.waitFrame;
    case RoutineWait::Routine:
      return !IsRunning(e.state.waitFor);
    default:
      return false;
  }
}

void RoutineScheduler::ResumeAfterUpdate() {
  // Routines started during this pass already ran their first part; they wait for later passes.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.stopped || e.state.done) continue;
    Component* owner = e.owner.get();
    if (!owner || !owner->object().IsActiveInTree()) {
      e.stopped = true;
      e.top = Routine{};
      continue;
    }
    if (ReadyAfterUpdate(e)) ResumeEntry(e);
  }
  Sweep();
}

void RoutineScheduler::ResumeEndOfFrame() {
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry& e = *entries_[i];
    if (e.stopped || e.state.done || e.state.wait != RoutineWait::EndOfFrame) continue;
    Component* owner = e.owner.get();
    if (!owner || !owner->object().IsActiveInTree()) {
      e.stopped = true;
      e.top = Routine{};
      continue;
    }
    ResumeEntry(e);
  }
  Sweep();
}

void RoutineScheduler::Sweep() {
  if (resumeDepth_ > 0) return;
  // Finished entries are kept for the next Start, emptied (their frames and owner let go).
  bool anyFinished = false;
  for (std::unique_ptr<Entry>& e : entries_) {
    if (!(e->stopped || e->state.done) || e->running) continue;
    *e = Entry{};
    spareEntries_.push_back(std::move(e));
    anyFinished = true;
  }
  if (anyFinished) std::erase(entries_, nullptr);
}

void RoutineScheduler::CallAfter(Component& owner, const MethodInfo& method, float seconds) {
  const uint64_t id = nextCallId_++;
  calls_.push_back({id, &owner, &owner, &method, time_.elapsed + static_cast<double>(seconds)});
  ++owner.pendingCalls_;
  owner.lastCallId_ = id;
}

// Every component switched off cancels its calls, and a level holds one pending call per bullet in
// flight: a component with none costs nothing, and one with a single call (its latest, found by
// id in the sorted list) no walk over everyone's.
void RoutineScheduler::CancelCalls(const Component& owner) {
  if (owner.pendingCalls_ == 1) {
    const auto it = std::lower_bound(calls_.begin(), calls_.end(), owner.lastCallId_,
                                     [](const Call& c, uint64_t id) { return c.id < id; });
    if (it != calls_.end() && it->id == owner.lastCallId_ && it->ownerRaw == &owner && !it->cancelled) {
      it->cancelled = true;
      Unpend(*it);
    }
  }
  if (owner.pendingCalls_ > 0)
    for (auto& c : calls_)
      if (c.ownerRaw == &owner && !c.cancelled) {
        c.cancelled = true;
        Unpend(c);
      }
  if (runningDue_)
    for (auto& c : *runningDue_)
      if (c.ownerRaw == &owner) c.cancelled = true;
}

void RoutineScheduler::CancelCalls(const Component& owner, std::string_view method) {
  if (owner.pendingCalls_ > 0)
    for (auto& c : calls_)
      if (c.ownerRaw == &owner && !c.cancelled && c.method->name == method) {
        c.cancelled = true;
        Unpend(c);
      }
  if (runningDue_)
    for (auto& c : *runningDue_)
      if (c.ownerRaw == &owner && c.method->name == method) c.cancelled = true;
}

bool RoutineScheduler::IsCallPending(const Component& owner, std::string_view method) const {
  if (owner.pendingCalls_ == 0) return false;
  for (const auto& c : calls_)
    if (c.ownerRaw == &owner && !c.cancelled && c.method->name == method) return true;
  return false;
}

void RoutineScheduler::RunDueCalls() {
  // Take the due calls out first: a call may schedule or cancel others. Cancels reach the taken
  // list too, so a cancel issued by an earlier call of this batch still stops a later one.
  std::vector<Call> due;
  due.swap(spareDue_);
  due.clear();
  for (auto& c : calls_)
    if (!c.cancelled && time_.elapsed + kTimeEpsilon >= c.due) {
      Unpend(c);
      due.push_back(c);
    }
  if (due.empty()) {
    std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
    spareDue_.swap(due);
    return;
  }
  std::erase_if(calls_, [&](const Call& c) { return c.cancelled || time_.elapsed + kTimeEpsilon >= c.due; });
  // Earliest first, calls due at the same time in the order they were made. An insertion sort:
  // the batch is a handful and std::stable_sort takes a scratch buffer from the heap every frame.
  for (size_t i = 1; i < due.size(); ++i)
    for (size_t j = i; j > 0 && due[j].due < due[j - 1].due; --j) std::swap(due[j], due[j - 1]);
  std::vector<Call>* outer = std::exchange(runningDue_, &due);
  // By index: a call's cancels write into this list while it runs.
  for (size_t i = 0; i < due.size(); ++i) {
    Component* owner = due[i].owner.get();
    if (due[i].cancelled || !owner || !owner->IsLive()) continue;
    due[i].method->call(*owner);
  }
  runningDue_ = outer;
  due.clear();  // lets go of the owners
  spareDue_.swap(due);
}

}  // namespace gf::engine
