// Tweens in the frame loop: loops, delay, callbacks, kills, targets that die, time scale 0.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/tween/tween_fixture.h"

namespace gf::engine::testing {
namespace {

using Strings = std::vector<std::string>;

float LocalY(SceneObject* o) {
  return o->transform().localPosition().y;
}

// Two loops of 0.5 s take eight frames of 0.125 s. With linear easing each frame covers a quarter
// of the distance of 4, so y changes by 1 a frame and turns after the fourth.
TEST(TweenLoops, YoYoOfTwoGoesOutAndBackThenCompletes) {
  TweenScene s;
  SceneObject* gun = s.Make("Gun");
  int done = 0;
  s.tweens->MoveLocalYTo(gun->transform(), 4.f, 0.5f)
      .Easing(Ease::Linear)
      .Loops(2, LoopMode::YoYo)
      .WhenDone([&] { ++done; });
  const float expected[] = {1.f, 2.f, 3.f, 4.f, 3.f, 2.f, 1.f, 0.f};  // every 0.125 s
  for (float y : expected) {
    s.Frames(1);
    EXPECT_NEAR(LocalY(gun), y, 1e-5f) << "at frame " << s.engine.time().framesDone;
  }
  EXPECT_EQ(done, 1);
  // A finished tween must also leave the playing set, not just stop moving.
  EXPECT_EQ(s.tweens->playingCount(), 0u);
}

TEST(TweenLoops, EndlessRestartJumpsBackAndEndlessYoYoBobsWithoutEverCompleting) {
  TweenScene s;
  SceneObject* spinner = s.Make("Spinner");
  SceneObject* bobber = s.Make("Bobber");
  bobber->transform().SetLocalPosition({5.f, 2.f, 7.f});
  bool done = false;
  // Linear easing makes the positions easy to follow: a quarter of a loop, or 1 unit of x, per
  // frame.
  s.tweens->MoveLocalTo(spinner->transform(), {4.f, 0.f, 0.f}, 0.5f).Easing(Ease::Linear).Loops(kEndless);
  s.tweens->MoveLocalYTo(bobber->transform(), 0.f, 0.5f)
      .Easing(Ease::Linear)
      .Loops(kEndless, LoopMode::YoYo)
      .WhenDone([&] { done = true; });
  s.Frames(3);  // 0.375 s
  EXPECT_NEAR(spinner->transform().localPosition().x, 3.f, 1e-5f);
  // The bobber goes from 2 down to 0, so three quarters of the way down is 0.5. Two frames later
  // it is a quarter of the way back up, which is 0.5 again, while the spinner has jumped back and
  // reads 1.
  EXPECT_NEAR(LocalY(bobber), 0.5f, 1e-5f);
  s.Frames(2);  // 0.625 s: second loop
  EXPECT_NEAR(spinner->transform().localPosition().x, 1.f, 1e-5f);
  EXPECT_NEAR(LocalY(bobber), 0.5f, 1e-5f);
  s.Frames(3);  // 1.0 s: the bob is back up at its start
  EXPECT_NEAR(LocalY(bobber), 2.f, 1e-5f);
  EXPECT_EQ(bobber->transform().localPosition().x, 5.f) << "a local-y tween leaves x and z alone";
  // Ten more seconds, or twenty more loops for each tween, without a completion.
  s.Frames(80);
  EXPECT_FALSE(done);
  EXPECT_EQ(s.tweens->playingCount(), 2u);
}

// The tween is created while y is 0, but the object is moved to 6 during the delay, so the results
// tell which of the two was taken as the start.
TEST(TweenDelay, WaitsBeforeTheFirstLoopOnlyAndReadsItsStartWhenItStarts) {
  TweenScene s;
  SceneObject* o = s.Make("Panel");
  int updates = 0;
  s.tweens->MoveLocalYTo(o->transform(), 10.f, 0.5f)
      .Delay(0.25f)
      .Easing(Ease::Linear)
      .Loops(2, LoopMode::Restart)
      .WhenUpdated([&] { ++updates; });
  s.Frames(1);
  o->transform().SetLocalPosition({0.f, 6.f, 0.f});  // moved during the delay
  s.Frames(1);                                       // 0.25 s: the delay just ran out
  EXPECT_EQ(updates, 0) << "nothing has moved yet";
  s.Frames(1);
  EXPECT_EQ(updates, 1);
  // A quarter of the way from 6 to 10 is 7; a start read at creation would have given 2.5.
  EXPECT_NEAR(LocalY(o), 7.f, 1e-5f) << "the start value is read when the delay ends";
  s.Frames(1);
  EXPECT_NEAR(LocalY(o), 8.f, 1e-5f);
  // Exactly one loop has passed since the delay ended, and that boundary already belongs to the
  // second loop, so y is back at 6.
  s.Frames(2);  // 0.75 s: second loop starts over, no second delay
  EXPECT_NEAR(LocalY(o), 6.f, 1e-5f);
  s.Frames(4);  // 1.25 s = delay + 2 loops
  EXPECT_NEAR(LocalY(o), 10.f, 1e-5f);
  EXPECT_FALSE(s.tweens->playingCount());
}

// The delay takes two frames and the two loops take four, so four updates are expected and the
// completion comes after the last of them. The ten frames run past that point to show that nothing
// is called afterwards.
TEST(TweenCallbacks, UpdateEachAdvancingFrameThenCompletionOnceAfterTheLastLoop) {
  TweenScene s;
  SceneObject* o = s.Make("O");
  Strings journal;
  s.tweens->ScaleTo(o->transform(), 1.f, 0.25f)
      .Delay(0.25f)
      .Loops(2, LoopMode::YoYo)
      .WhenUpdated([&] { journal.push_back("update"); })
      .WhenDone([&] { journal.push_back("done"); });
  s.Frames(2);
  EXPECT_TRUE(journal.empty()) << "no update while waiting out the delay";
  s.Frames(10);
  EXPECT_EQ(journal, (Strings{"update", "update", "update", "update", "done"}));
}

TEST(TweenCallbacks, ATweenMadeInACompletionStartsNextFrameSoKicksChain) {
  TweenScene s;
  SceneObject* holder = s.Make("ModelHolder");
  Strings journal;
  // The lambda calls itself through kick, which it holds by reference, so kick and journal must
  // stay alive until the chain ends. The inner callback copies n, because the call that owned it
  // has returned by the time the tween completes.
  std::function<void(int)> kick = [&](int n) {
    journal.push_back("kick" + std::to_string(n));
    s.tweens->MoveLocalYTo(holder->transform(), float(n), 0.125f).WhenDone([&, n] {
      if (n < 3)
        kick(n + 1);
      else
        journal.push_back("return");
    });
  };
  kick(1);
  // The first kick lasts exactly one frame. Its completion creates the second during that same
  // frame, yet y stays at 1 because the new tween has to wait for the next one.
  s.Frames(1);
  EXPECT_EQ(journal, (Strings{"kick1", "kick2"}));
  EXPECT_NEAR(LocalY(holder), 1.f, 1e-6f) << "the new kick has not advanced in the frame it was made";
  // One frame for the second kick and one for the third, whose completion ends the chain.
  s.Frames(2);
  EXPECT_EQ(journal, (Strings{"kick1", "kick2", "kick3", "return"}));
  EXPECT_NEAR(LocalY(holder), 3.f, 1e-6f);
}

// Covers both ways to kill a tween: leaving the value where it is, or jumping to the end and
// calling the completion.
TEST(TweenKill, StopsWithoutCallbacksOrCompletesAtOnceAndOldHandlesAreHarmless) {
  TweenScene s;
  SceneObject* o = s.Make("O");
  int updates = 0, done = 0;
  TweenHandle stopped = s.tweens->MoveLocalYTo(o->transform(), 8.f, 1.f)
                            .Easing(Ease::Linear)
                            .WhenUpdated([&] { ++updates; })
                            .WhenDone([&] { ++done; });
  // Two frames are a quarter of the 1 s duration, so y has gone from 0 to 2 of 8 and must stay
  // there after the kill.
  s.Frames(2);
  s.tweens->Kill(stopped);
  s.Frames(4);
  EXPECT_NEAR(LocalY(o), 2.f, 1e-5f);
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(s.tweens->IsPlaying(stopped));

  // The freed slot goes to the next tween; the old handle must not reach it.
  TweenHandle yoyo =
      s.tweens->MoveLocalYTo(o->transform(), 4.f, 1.f).Loops(3, LoopMode::YoYo).WhenDone([&] { ++done; });
  // Both handles now name the same slot, so the slot number alone cannot tell the old tween from
  // the new one.
  EXPECT_EQ(yoyo.slot, stopped.slot);
  // Asking for completion makes this the stricter check: if the old handle reached the new tween,
  // it would jump to its end and raise done.
  s.tweens->Kill(stopped, true);
  EXPECT_TRUE(s.tweens->IsPlaying(yoyo));
  s.tweens->Kill(yoyo, true);
  EXPECT_NEAR(LocalY(o), 4.f, 1e-5f) << "an odd yo-yo completes at its far end";
  EXPECT_EQ(done, 1);
  s.tweens->Kill(yoyo, true);
  EXPECT_EQ(done, 1) << "completing twice is ignored";

  // The object stands at 4 when this is made and no frame runs before the kill, so completing it
  // has to read the start value at that moment. An even number of yo-yo loops ends on that start.
  TweenHandle waiting = s.tweens->MoveLocalYTo(o->transform(), 1.f, 1.f).Delay(5.f).Loops(2, LoopMode::YoYo);
  s.tweens->Kill(waiting, true);
  EXPECT_NEAR(LocalY(o), 4.f, 1e-5f) << "a delayed yo-yo of 2 completes where it started";
}

// Takes the object, not a handle, and reaches both the move and the scale tween on it. Passing
// true completes them, hence the final values 1 and 2, while the tween on the other object plays
// on.
TEST(TweenKill, KillTweensOfStopsOnlyThatTargetsTweens) {
  TweenScene s;
  SceneObject* a = s.Make("A");
  SceneObject* b = s.Make("B");
  s.tweens->MoveLocalYTo(a->transform(), 1.f, 1.f);
  s.tweens->ScaleTo(a->transform(), 2.f, 1.f);
  TweenHandle other = s.tweens->MoveLocalYTo(b->transform(), 1.f, 1.f);
  s.tweens->KillTweensOf(*a, true);
  EXPECT_NEAR(LocalY(a), 1.f, 1e-6f);
  EXPECT_NEAR(a->transform().localScale().x, 2.f, 1e-6f);
  EXPECT_EQ(s.tweens->playingCount(), 1u);
  EXPECT_TRUE(s.tweens->IsPlaying(other));
}

// A small component with one number, used to tween something other than a transform.
class Counter : public Component {
  GF_COMPONENT(Counter)
 public:
  float value = 0.f;
};
void Counter::Reflect(TypeBuilder<Counter>& t) {
  t.Field("value", &Counter::value);
}

TEST(TweenTarget, DestroyedTargetOrOwnerDropsTheTweenWithoutCallingBack) {
  TweenScene s;
  SceneObject* panel = s.Make("Panel");
  SceneObject* holder = s.Make("Holder");
  auto* counter = holder->Attach<Counter>();
  int calls = 0;
  TweenHandle moving =
      s.tweens->MoveLocalYTo(panel->transform(), 5.f, 1.f).WhenUpdated([&] { ++calls; }).WhenDone([&] {
        ++calls;
      });
  // The getter and setter keep a raw pointer to the component, so this tween must be dropped
  // together with it; one more call afterwards would touch freed memory. The component is passed
  // first as the owner whose lifetime the tween follows.
  TweenHandle counting = s.tweens->FloatTo(
      *counter, [counter] { return counter->value; }, [counter](float v) { counter->value = v; }, 5.f, 1.f);
  s.Frames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_GT(counter->value, 0.f);
  s.scene->Destroy(*panel);
  s.scene->Destroy(*counter);
  s.Frames(1);  // both go at the end of this frame; the tweens still run during it
  EXPECT_EQ(calls, 2);
  // Long enough for both 1 s tweens to have finished had they lived, so the unchanged count shows
  // that neither an update nor the completion was called.
  s.Frames(20);
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(s.tweens->IsPlaying(moving));
  EXPECT_FALSE(s.tweens->IsPlaying(counting));
  EXPECT_EQ(s.tweens->playingCount(), 0u);
  s.tweens->Kill(moving, true);  // harmless on a tween whose target is gone
  EXPECT_EQ(calls, 2);
}

// At time scale 0 no tween advances, so clearing out those of the old scene must not depend on a
// tween taking a step. The tween is endless and would not leave by finishing either.
TEST(TweenTarget, ASceneReplacementDropsItsTweensEvenAtTimeScaleZero) {
  TweenScene s;
  SceneObject* o = s.Make("O");
  s.tweens->MoveLocalYTo(o->transform(), 5.f, 1.f).Loops(kEndless);
  s.engine.time().timeScale = 0.f;
  s.engine.scenes().ReplaceWith(std::make_unique<Scene>(&s.engine, "next"));
  s.Frames(1);
  EXPECT_EQ(s.tweens->playingCount(), 0u);
}

// After two frames A has covered a quarter of its 4 units and B has just used up its delay. The
// thirty frames at scale 0 must change neither.
TEST(TweenTime, StandsStillAtTimeScaleZeroDelayIncluded) {
  TweenScene s;
  SceneObject* a = s.Make("A");
  SceneObject* b = s.Make("B");
  int updates = 0;
  s.tweens->MoveLocalYTo(a->transform(), 4.f, 1.f).Easing(Ease::Linear).WhenUpdated([&] { ++updates; });
  s.tweens->MoveLocalYTo(b->transform(), 4.f, 1.f).Easing(Ease::Linear).Delay(0.25f);
  s.Frames(2);
  s.engine.time().timeScale = 0.f;
  s.Frames(30);
  EXPECT_NEAR(LocalY(a), 1.f, 1e-5f);
  EXPECT_EQ(updates, 2);
  s.engine.time().timeScale = 0.5f;
  // Two frames of 0.125 s at half speed add 0.125 s, an eighth of the duration or 0.5 units: A
  // goes from 1 to 1.5 and B from 0 to 0.5.
  s.Frames(2);  // 0.125 scaled seconds more
  EXPECT_NEAR(LocalY(a), 1.5f, 1e-5f);
  EXPECT_NEAR(LocalY(b), 0.5f, 1e-5f) << "the delay too runs on scaled time";
}

// An exception from a callback must cost only its own tween. The second tween, on another object,
// has to keep playing through the same frames.
TEST(TweenErrors, AThrowingCallbackStopsItsTweenAndIsLogged) {
  TweenScene s;
  SceneObject* o = s.Make("O");
  TweenHandle bad =
      s.tweens->MoveLocalYTo(o->transform(), 4.f, 1.f).WhenUpdated([] { throw std::runtime_error("boom"); });
  TweenHandle good = s.tweens->MoveLocalYTo(s.Make("P")->transform(), 4.f, 1.f);
  s.Frames(2);
  EXPECT_FALSE(s.tweens->IsPlaying(bad));
  EXPECT_TRUE(s.tweens->IsPlaying(good));
  // This is an ASSERT because back() on an empty list is undefined.
  ASSERT_FALSE(s.engine.log().lines().empty());
  EXPECT_EQ(s.engine.log().lines().back(), "tween: stopped by an error in its setter or callback: boom");
}

}  // namespace
}  // namespace gf::engine::testing
