/*
 * Keeps tweens in reusable slots and moves them once per frame. Make fills a slot and queues it;
 * OnAfterRoutines then sends each live tween through Guarded to Advance, which reads the start
 * value once, applies the eased value and calls back. Kill can run Finish instead, to jump to the
 * end. An ended tween is only marked: Sweep later frees its slot and raises the generation, so old
 * handles fail in Find. The busy_ count holds back the sweeps of kills made while a pass or
 * another kill still refers to tweens.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <exception>
#include <string>

namespace gf::engine {

struct TweenSystem::Tween {
  uint32_t generation = 1;
  bool inUse = false;
  bool started = false;  // start value read; the delay is over
  bool ended = false;    // finished or killed; its slot is freed at the next sweep
  TweenTarget target;
  float duration = 0.f;
  float delay = 0.f;
  Ease ease = kDefaultEase;
  int loops = 1;
  LoopMode loopMode = LoopMode::Restart;
  double delayLeft = 0.0;
  // A double, because an endless tween keeps adding small frame steps to it and a float would
  // gradually lose them.
  double played = 0.0;  // seconds since the delay ended
  Span span;
  Capture capture;
  Apply apply;  // eased fraction: 0 start value, 1 end value
  std::function<void()> onUpdate;
  std::function<void()> onDone;

  explicit Tween(TweenTarget t) : target(std::move(t)) {}
};

// --- builder ---

TweenBuilder& TweenBuilder::Delay(float seconds) {
  assert(seconds >= 0.f && "a tween delay is in seconds and cannot be negative");
  if (auto* t = system_->Find(handle_); t && !t->started) t->delay = t->delayLeft = std::max(seconds, 0.f);
  return *this;
}

TweenBuilder& TweenBuilder::Easing(Ease ease) {
  if (auto* t = system_->Find(handle_)) t->ease = ease;
  return *this;
}

TweenBuilder& TweenBuilder::Loops(int count, LoopMode mode) {
  assert((count >= 1 || count == kEndless) && "loops: a count of 1 or more, or kEndless (-1)");
  if (auto* t = system_->Find(handle_)) {
    assert(!(count == kEndless && t->duration <= 0.f) && "an endless tween needs a duration above 0");
    // With asserts compiled out, a bad count such as 0 or -5 becomes a single loop.
    t->loops = (count >= 1 || count == kEndless) ? count : 1;
    if (t->loops == kEndless && t->duration <= 0.f) t->loops = 1;
    t->loopMode = mode;
  }
  return *this;
}

TweenBuilder& TweenBuilder::WhenUpdated(std::function<void()> callback) {
  if (auto* t = system_->Find(handle_)) t->onUpdate = std::move(callback);
  return *this;
}

TweenBuilder& TweenBuilder::WhenDone(std::function<void()> callback) {
  if (auto* t = system_->Find(handle_)) t->onDone = std::move(callback);
  return *this;
}

// --- system ---

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::Of(Engine& engine) {
  auto* system = engine.GetSystem<TweenSystem>();
  assert(system &&
         "no TweenSystem: add one at start-up with engine.AddSystem(std::make_unique<TweenSystem>())");
  return *system;
}

TweenBuilder TweenSystem::Make(TweenTarget target, const glm::vec4& to, Capture capture, Apply apply,
                               float seconds) {
  assert(seconds >= 0.f && "a tween duration is in seconds and cannot be negative");
  uint32_t slot;
  if (!freeSlots_.empty()) {
    // A freed slot is made new in place: tweens come and go every volley.
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    Tween& reused = *slots_[slot];
    const uint32_t generation = reused.generation;
    // Assigning a fresh Tween resets every field at the same address. The generation is carried
    // over, because starting again at 1 could make an old handle match the new tween.
    reused = Tween(std::move(target));
    reused.generation = generation;
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    // Each tween has its own heap block, so a reference held by a running pass stays valid when a
    // callback makes a tween and slots_ grows.
    slots_.push_back(std::make_unique<Tween>(std::move(target)));
  }
  Tween& t = *slots_[slot];
  t.inUse = true;
  t.duration = std::max(seconds, 0.f);
  t.span.to = to;
  t.capture = std::move(capture);
  t.apply = std::move(apply);
  (stepping_ ? arrived_ : order_).push_back(slot);
  return TweenBuilder(*this, TweenHandle{slot, t.generation});
}

TweenSystem::Tween* TweenSystem::Find(TweenHandle h) const {
  if (!h.isSet() || h.slot >= slots_.size()) return nullptr;
  Tween* t = slots_[h.slot].get();
  return t->inUse && !t->ended && t->generation == h.generation ? t : nullptr;
}

bool TweenSystem::IsPlaying(TweenHandle h) const {
  const Tween* t = Find(h);
  return t && t->target.alive();
}

size_t TweenSystem::playingCount() const {
  size_t n = 0;
  for (const auto& t : slots_)
    if (t->inUse && !t->ended && t->target.alive()) ++n;
  return n;
}

void TweenSystem::Guarded(Tween& t, void (TweenSystem::*step)(Tween&, float), float dt) {
  // The setter and the callbacks are game code: an error stops this tween, not the frame.
  std::string error;
  try {
    (this->*step)(t, dt);
    return;
  } catch (const std::exception& ex) {
    error = ex.what();
  } catch (...) {
    error = "unknown error";
  }
  t.ended = true;
  const std::string line = "tween: stopped by an error in its setter or callback: " + error;
  // log_ is null until the first frame, so an error during an earlier Kill goes to stderr.
  if (log_) {
    log_->Write(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

void TweenSystem::Advance(Tween& t, float dt) {
  double step = dt;
  if (!t.started) {
    if (t.delayLeft > 0.0) {
      t.delayLeft -= dt;
      if (t.delayLeft > 0.0) return;
      // delayLeft is now zero or negative, and its size is the overshoot: with 0.010 s left and a
      // 0.016 s frame, 0.006 s counts as play.
      step = -t.delayLeft;  // the part of this frame after the delay ran out
      t.delayLeft = 0.0;
    }
    t.capture(t.span);
    t.started = true;
    if (step <= 0.0) return;  // the delay ended on this frame's edge: nothing has moved yet
  }
  t.played += step;
  const TweenPoint point = TweenPointAt(t.played, t.duration, t.loops, t.loopMode);
  t.apply(t.span, EaseValue(t.ease, point.fraction));
  if (t.onUpdate) t.onUpdate();
  // The update callback may have killed this tween, perhaps with its completion already run, so
  // ended is tested again to keep onDone from running after that.
  if (point.finished && !t.ended) {
    // Set before onDone, so that a Kill of this same tween from the callback finds nothing and
    // cannot complete it twice.
    t.ended = true;
    if (t.onDone) t.onDone();
  }
}

void TweenSystem::Finish(Tween& t, float) {
  if (!t.started) {
    t.capture(t.span);
    t.started = true;
  }
  const int lastLoop = t.loops == kEndless ? 0 : t.loops - 1;
  // A yo-yo with an even number of loops finishes where it began: 2 loops give lastLoop 1 and
  // fraction 0, while 3 give lastLoop 2 and fraction 1.
  const bool endsAtStart = t.loopMode == LoopMode::YoYo && lastLoop % 2 == 1;
  t.apply(t.span, EaseValue(t.ease, endsAtStart ? 0.f : 1.f));
  if (t.onUpdate) t.onUpdate();
  t.ended = true;
  if (t.onDone) t.onDone();
}

void TweenSystem::Kill(TweenHandle h, bool complete) {
  Tween* t = Find(h);
  if (!t) return;
  // A count and not a flag, since a callback run by Finish may kill further tweens; only the
  // outermost call sweeps.
  ++busy_;
  if (complete && t->target.alive()) Guarded(*t, &TweenSystem::Finish, 0.f);
  t->ended = true;
  --busy_;
  if (busy_ == 0) Sweep();
}

void TweenSystem::KillTweensOf(TweenTarget target, bool complete) {
  // Copy: completion callbacks may make new tweens.
  const std::vector<uint32_t> order = order_;
  ++busy_;
  for (uint32_t slot : order) {
    Tween& t = *slots_[slot];
    // A transform and its object yield the same token, so passing either one finds the same
    // tweens.
    if (t.inUse && !t.ended && t.target.token() == target.token())
      Kill(TweenHandle{slot, t.generation}, complete);
  }
  --busy_;
  if (busy_ == 0) Sweep();
}

// Runs no callbacks. It walks slots_ and not order_, so tweens still waiting in arrived_ are ended
// too.
void TweenSystem::KillAll() {
  for (auto& t : slots_)
    if (t->inUse) t->ended = true;
  if (busy_ == 0) Sweep();
}

void TweenSystem::OnAfterRoutines(Engine& engine, float dt) {
  log_ = &engine.log();
  if (dt > 0.f && busy_ == 0) {
    stepping_ = true;
    ++busy_;
    // order_ does not change during the pass: tweens made now wait in arrived_.
    for (uint32_t slot : order_) {
      Tween& t = *slots_[slot];
      // A callback earlier in this pass may have killed this tween.
      if (t.ended) continue;
      if (!t.target.alive()) {
        t.ended = true;  // the target is gone: dropped without a call back
        continue;
      }
      Guarded(t, &TweenSystem::Advance, dt);
    }
    --busy_;
    stepping_ = false;
  }
  Sweep();
}

void TweenSystem::Sweep() {
  // Dead targets are dropped here as well, so a scene change frees its tweens even at time scale 0.
  for (uint32_t slot : order_)
    if (!slots_[slot]->target.alive()) slots_[slot]->ended = true;
  // erase_if keeps the survivors in sequence, which tweens of the same value rely on.
  std::erase_if(order_, [&](uint32_t slot) {
    Tween& t = *slots_[slot];
    if (!t.ended) return false;
    t.inUse = false;
    // Cleared now and not at reuse, so whatever the callbacks captured is released while the slot
    // lies free.
    t.capture = nullptr;
    t.apply = nullptr;
    t.onUpdate = nullptr;
    t.onDone = nullptr;
    ++t.generation;
    // Skips 0 on wrap-around, since a handle with generation 0 means no tween.
    if (t.generation == 0) t.generation = 1;
    freeSlots_.push_back(slot);
    return true;
  });
  order_.insert(order_.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

}  // namespace gf::engine
