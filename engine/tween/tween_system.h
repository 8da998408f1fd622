#pragma once
// Tweens: values moved from where they are to a target over scaled time.
//
//   TweenSystem& tweens = TweenSystem::Of(engine());
//   tweens.MoveLocalTo(transform(), {0, 0, 0}, 2.f).Delay(1.f);
//   tweens.RotateLocalTo(transform(), {0, y + 720, 0}, 2.f, RotationMode::BeyondFull360)
//       .Delay(1.f).Easing(Ease::Linear).WhenDone([this] { Present(); });
//
// A tween reads its start value when it starts playing (after its delay), then each frame sets
// the eased value and calls its update callback; after the last loop it calls its completion
// callback once. Tweens advance in the engine's after-routines phase by the scaled frame time, so
// they stand still at time scale 0. Several tweens of one target may run together (each sets only
// its own value); tweens of the same value are applied in the order they were made.
//
// A tween made inside a tween callback first advances in the next frame. Set a tween up in the
// statement that makes it: delay, easing and loops are read when it starts playing.
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/enum_range.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"
#include "engine/tween/tween_target.h"
#include "engine/tween/tween_timeline.h"

namespace gf::engine {

class Transform;
class TweenSystem;

enum class RotationMode : int32_t {
  Shortest,       // spherical interpolation, the short way round
  BeyondFull360,  // Euler angles interpolated as numbers: 0 -> 720 on y turns twice
};
GF_ENUM_RANGE(RotationMode, Shortest, BeyondFull360)

// Chained set-up of a tween just made. Calls on a tween that has ended are ignored.
class TweenBuilder {
 public:
  TweenBuilder(TweenSystem& system, TweenHandle handle) : system_(&system), handle_(handle) {}

  TweenBuilder& Delay(float seconds);  // before the first loop only
  TweenBuilder& Easing(Ease ease);
  // count >= 1, or kEndless. A yo-yo of 2 goes out and back.
  TweenBuilder& Loops(int count, LoopMode mode = LoopMode::Restart);
  // Each frame the tween advances, after its value is set.
  TweenBuilder& WhenUpdated(std::function<void()> callback);
  // Once, after the last loop (or on Kill with complete). Never for an endless tween left to run.
  TweenBuilder& WhenDone(std::function<void()> callback);

  TweenHandle handle() const { return handle_; }
  operator TweenHandle() const { return handle_; }  // NOLINT: keep the handle from a chain

 private:
  TweenSystem* system_;
  TweenHandle handle_;
};

class TweenSystem : public EngineSystem {
 public:
  TweenSystem();
  ~TweenSystem() override;

  // The tween system added to this engine; asserts when there is none.
  static TweenSystem& Of(Engine& engine);

  // Transform tweens; the target is the transform's object.
  TweenBuilder MoveTo(Transform& t, const glm::vec3& worldPosition, float seconds);
  TweenBuilder MoveLocalTo(Transform& t, const glm::vec3& localPosition, float seconds);
  TweenBuilder MoveLocalYTo(Transform& t, float localY, float seconds);  // x and z left alone
  TweenBuilder RotateTo(Transform& t, const glm::vec3& worldEulerDegrees, float seconds,
                        RotationMode mode = RotationMode::Shortest);
  TweenBuilder RotateLocalTo(Transform& t, const glm::vec3& localEulerDegrees, float seconds,
                             RotationMode mode = RotationMode::Shortest);
  TweenBuilder ScaleTo(Transform& t, float uniformScale, float seconds);  // local scale, all axes

  // Any value through a getter and a setter. The getter is read once, when the tween starts.
  // The owner's destruction drops the tween; the getter and setter may use the owner freely.
  TweenBuilder FloatTo(TweenTarget owner, std::function<float()> get, std::function<void(float)> set,
                       float to, float seconds);
  // Integers are the interpolated value rounded to the nearest whole number (halves away from 0).
  TweenBuilder IntTo(TweenTarget owner, std::function<int32_t()> get, std::function<void(int32_t)> set,
                     int32_t to, float seconds);

  // Stops a tween. With complete, it jumps to its final value and calls its callbacks first
  // (an endless tween goes to its end value). Unknown or ended handles are ignored.
  void Kill(TweenHandle handle, bool complete = false);
  // Every tween of this target, in the order they were made.
  void KillTweensOf(TweenTarget target, bool complete = false);
  void KillAll();

  // Waiting out its delay or playing.
  bool IsPlaying(TweenHandle handle) const;
  size_t playingCount() const;

  void OnAfterRoutines(Engine& engine, float dt) override;

 private:
  friend class TweenBuilder;
  struct Tween;

  // A tween's start and end values, kept in the tween itself (up to four floats: a position, an
  // Euler triple, a quaternion as x, y, z, w, or one number), so that its setters capture no more
  // than their transform and fit in std::function without a heap block.
  struct Span {
    glm::vec4 from{0.f};
    glm::vec4 to{0.f};
  };
  using Capture = std::function<void(Span&)>;             // reads the start value into from
  using Apply = std::function<void(const Span&, float)>;  // sets the value at an eased fraction

  TweenBuilder Make(TweenTarget target, const glm::vec4& to, Capture capture, Apply apply, float seconds);
  Tween* Find(TweenHandle handle) const;
  void Advance(Tween& tween, float dt);
  void Finish(Tween& tween, float unused);  // final value, callbacks, ended
  void Guarded(Tween& tween, void (TweenSystem::*step)(Tween&, float), float dt);
  void Sweep();  // frees ended tweens; only when no pass or kill is under way

  std::vector<std::unique_ptr<Tween>> slots_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> order_;    // slots of live tweens in the order they were made
  std::vector<uint32_t> arrived_;  // made during a tween pass; join order_ after it
  Log* log_ = nullptr;             // the engine's, known from the first frame
  bool stepping_ = false;          // inside the frame's pass over order_
  int busy_ = 0;                   // passes and kills under way; slots are not freed meanwhile
};

}  // namespace gf::engine
