#pragma once
// Timed routines: C++20 coroutines resumed by the engine between frames.
//
//   Routine Blink() {
//     co_await Wait(1.5f);      // scaled seconds: stands still at time scale 0
//     co_await EndOfFrame();    // after this frame is drawn
//     co_await NextFrame();     // in the next frame's routine phase
//     co_await Fade();          // runs another routine inside this one and waits for its end
//   }
//   StartRoutine(Blink());
//
// A routine belongs to a component; it is stopped (its frame destroyed, locals included) when the
// component's object goes inactive or is destroyed, or on request.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <utility>

namespace gf::engine {

class RoutineScheduler;

using RoutineId = uint64_t;

// Where routine frames live. A level starts and ends many short routines a second (one per bullet
// that hits), so frames are recycled by size instead of going back to the heap. One set per
// thread: a frame is made and destroyed on its engine's thread.
void* TakeRoutineFrame(std::size_t size);
void GiveRoutineFrame(void* frame, std::size_t size) noexcept;
// The size of the frame TakeRoutineFrame handed out last on this thread. A routine's promise is
// made inside its frame right after the frame is taken, so it reads its own frame's size here.
std::size_t LastRoutineFrameBytes() noexcept;
// Makes sure `count` frames of each of these sizes (Routine::frameBytes of routines made and not
// started) wait free in the kept bins, taking what is missing from the heap now (at load): for
// routines that play starts many of at once, more than ever before. Sizes that share a bin are
// counted together. Nothing is kept under the address sanitizer, where frames go back to the heap.
void KeepRoutineFrames(std::span<const std::size_t> frameBytes, std::size_t count);
// Frames this thread has taken from the heap so far (a warmed-up game takes no more).
std::size_t RoutineFramesMade() noexcept;

enum class RoutineWait { None, Seconds, NextFrame, EndOfFrame, Routine };

// Shared by every frame of one started routine (the outer one and those it awaits).
struct RoutineState {
  RoutineScheduler* scheduler = nullptr;
  std::coroutine_handle<> leaf;  // the innermost frame, to resume next
  RoutineWait wait = RoutineWait::None;
  double resumeAt = 0.0;  // scaled time, for Seconds
  int64_t waitFrame = 0;  // frame the wait began in, for NextFrame
  RoutineId waitFor = 0;  // for Routine
  bool done = false;
  std::exception_ptr error;
};

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    std::coroutine_handle<> parent;
    std::size_t frameBytes = LastRoutineFrameBytes();

    static void* operator new(std::size_t size) { return TakeRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { GiveRoutineFrame(frame, size); }

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        promise_type& p = h.promise();
        if (p.parent) {
          p.state->leaf = p.parent;
          return p.parent;
        }
        p.state->done = true;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {
      if (state) state->error = std::current_exception();
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() { Destroy(); }

  bool valid() const { return static_cast<bool>(h_); }
  Handle handle() const { return h_; }
  // The size of its frame (the outer one: a routine it awaits gets a frame of its own).
  std::size_t frameBytes() const { return h_ ? h_.promise().frameBytes : 0; }

  // Awaiting a routine runs it inside the awaiting one.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  template <class P>
  std::coroutine_handle<> await_suspend(std::coroutine_handle<P> awaiting) noexcept {
    h_.promise().state = awaiting.promise().state;
    h_.promise().parent = awaiting;
    h_.promise().state->leaf = h_;
    return h_;
  }
  void await_resume() const {}

 private:
  void Destroy() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

// Awaitables. They read the scheduler through the routine's state.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
// Waits until another started routine has finished or stopped.
struct WaitRoutine {
  RoutineId id;
  bool await_ready() const noexcept;
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
  RoutineScheduler* scheduler = nullptr;
};

inline WaitSeconds Wait(float seconds) {
  return {seconds};
}
inline WaitEndOfFrame EndOfFrame() {
  return {};
}
inline WaitNextFrame NextFrame() {
  return {};
}
WaitRoutine WaitFor(RoutineId id);

}  // namespace gf::engine
