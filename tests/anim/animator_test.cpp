// The animator's states, transitions, parameters and state-change listeners.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/anim/animator_fixture.h"

namespace gf::engine::testing {
namespace {

using Strings = std::vector<std::string>;

// Counts the lines equal to the whole of text, so a log line that merely contains it does not add
// to the result.
size_t CountLines(const Strings& lines, const std::string& text) {
  return std::count(lines.begin(), lines.end(), text);
}

// None of the three states is given a transition, so a test using this definition changes state
// through Play alone.
AnimatorDef CameraDirector() {
  return {.states = {State("PlayCam"), State("WinCam"), State("BulletCam")}, .defaultState = "PlayCam"};
}

TEST(AnimatorStates, StartsInTheDefaultStatePlaysByNameAndAnnouncesEachChange) {
  AnimScene s;
  Animator* anim = s.MakeAnimator("Director", CameraDirector());
  EXPECT_EQ(anim->currentStateName(), "PlayCam");
  Strings changes;
  // The animator is already in PlayCam when this listener is added, so that first entry is not in
  // changes. from is null when no state came before, which is why it is tested before its name is
  // read; "-" stands in for it.
  anim->AddStateChangedListener(
      [&](const StateChange& c) { changes.push_back((c.from ? c.from->name : "-") + ">" + c.to.name); });

  EXPECT_TRUE(anim->Play("WinCam"));
  EXPECT_EQ(anim->currentStateName(), "WinCam");
  // Play returns true for the state already playing, so the result tells whether the name was
  // found, not whether the state changed.
  EXPECT_TRUE(anim->Play("WinCam")) << "replaying the playing state is fine";
  EXPECT_TRUE(anim->Play("PlayCam"));
  EXPECT_TRUE(anim->Play("PlayCam"));
  EXPECT_EQ(changes, (Strings{"PlayCam>WinCam", "WinCam>PlayCam"})) << "a replay announces nothing";
  ASSERT_NE(anim->currentState(), nullptr);
  EXPECT_EQ(anim->currentState()->name, "PlayCam");
}

TEST(AnimatorStates, WithoutADefaultTheFirstStateIsEnteredAndTheFirstEntryIsAnnounced) {
  AnimScene s;
  auto* anim = s.scene->CreateObject("Gate")->Attach<Animator>();
  Strings changes;
  // The listener has to be added before Define, because Define itself enters the first state and
  // announces it. Added afterwards, it would miss that entry and changes would be empty.
  anim->AddStateChangedListener(
      [&](const StateChange& c) { changes.push_back((c.from ? c.from->name : "-") + ">" + c.to.name); });
  anim->Define({.states = {State("Idle"), State("Hit")}});
  EXPECT_EQ(anim->currentStateName(), "Idle");
  EXPECT_EQ(changes, (Strings{"->Idle"}));
}

TEST(AnimatorStates, AnUnknownStateNameIsOneClearLogLineAndChangesNothing) {
  AnimScene s;
  Animator* anim = s.MakeAnimator("Director", CameraDirector());
  EXPECT_FALSE(anim->Play("playcam"));  // names are case-sensitive
  // The repeated call fails in the same way but must not log again: CountLines below expects 1,
  // not 2.
  EXPECT_FALSE(anim->Play("playcam"));
  EXPECT_EQ(anim->currentStateName(), "PlayCam");
  EXPECT_EQ(
      CountLines(s.log(),
                 "anim: /Director: Play: no state named 'playcam' (states: PlayCam, WinCam, BulletCam)"),
      1u);
  EXPECT_FALSE(anim->HasState("playcam"));
}

TEST(AnimatorTriggers, ATriggerStaysSetUntilATransitionUsesItAndOnlyThatTransitionConsumesIt) {
  AnimScene s;
  Animator* gate = s.MakeAnimator(
      "Gate", {.parameters = {TriggerParam("Hit")},
               .states = {State("Idle", {OnTrigger("Hit", "Hit")}), State("Hit", {AtEnd("Idle")}, 0.25f)}});
  // Setting a trigger only marks it. The transition is taken by the next frame, so the trigger
  // still reads as set on the next line.
  gate->SetTrigger("Hit");
  EXPECT_TRUE(gate->IsTriggerSet("Hit"));
  // A frame is 0.125 s unless a length is passed. The frame that takes a transition leaves the new
  // state at 0 s, so Hit, 0.25 s long, ends on the second frame after this one.
  s.Frames(1);
  EXPECT_EQ(gate->currentStateName(), "Hit");
  EXPECT_FALSE(gate->IsTriggerSet("Hit")) << "taking the transition used the trigger up";

  gate->SetTrigger("Hit");  // "Hit" has no transition on the trigger: it waits
  s.Frames(1);
  EXPECT_EQ(gate->currentStateName(), "Hit");
  EXPECT_TRUE(gate->IsTriggerSet("Hit"));
  s.Frames(1);  // 0.25 s in "Hit": its end leads back to "Idle"
  EXPECT_EQ(gate->currentStateName(), "Idle");
  EXPECT_TRUE(gate->IsTriggerSet("Hit"));
  // The trigger was already set when the previous frame returned to Idle, yet that frame went no
  // further: at most one transition is taken per frame, so using the trigger needs this one.
  s.Frames(1);
  EXPECT_EQ(gate->currentStateName(), "Hit")
      << "the waiting trigger is used as soon as a transition wants it";
  EXPECT_FALSE(gate->IsTriggerSet("Hit"));

  // Two frames play Hit to its end and bring the gate back to Idle. From there a set trigger would
  // be used at once, so staying in Idle proves the reset worked.
  s.Frames(2);
  gate->SetTrigger("Hit");
  gate->ResetTrigger("Hit");
  s.Frames(3);
  EXPECT_EQ(gate->currentStateName(), "Idle") << "a reset trigger is never used";
}

TEST(AnimatorTriggers, AnAnyStateTriggerInterruptsAndRestartsTheStateItLeadsTo) {
  AnimScene s;
  Animator* enemy =
      s.MakeAnimator("Enemy", {.parameters = {FloatParam("Blend"), TriggerParam("GunShootTrigger")},
                               .states = {State("Aim", {}, 1.f, true), State("Shoot", {AtEnd("Aim")}, 0.5f)},
                               .anyStateTransitions = {OnTrigger("Shoot", "GunShootTrigger")}});
  int entries = 0;
  // The comparison adds 1 for an entry into Shoot and 0 for any other state, so a return to Aim is
  // not counted.
  enemy->AddStateChangedListener([&](const StateChange& c) { entries += c.to.name == "Shoot"; });
  enemy->SetTrigger("GunShootTrigger");
  // The first frame uses the trigger and enters Shoot at 0 s; the next two add 0.125 s each. That
  // is 0.25 s of a 0.5 s state, hence 0.5 below.
  s.Frames(3);
  EXPECT_EQ(enemy->currentStateName(), "Shoot");
  EXPECT_NEAR(enemy->normalisedTime(), 0.5f, 1e-6f);
  enemy->SetTrigger("GunShootTrigger");
  s.Frames(1);
  // Unlike Play on the state already playing, an any-state transition into the current state is a
  // real entry: listeners hear it and the time goes back to 0.
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(enemy->stateSeconds(), 0.f) << "re-entered from its start";
  // Counted from the restart, 4 frames of 0.125 s reach the 0.5 s length, and the AtEnd transition
  // leads to Aim.
  s.Frames(4);
  EXPECT_EQ(enemy->currentStateName(), "Aim");
}

TEST(AnimatorFloats, ThresholdsArePassedStrictlyAndOneTransitionIsTakenPerFrame) {
  AnimScene s;
  Animator* enemy = s.MakeAnimator(
      "Enemy", {.parameters = {FloatParam("Blend")},
                .states = {State("Idle", {WhenAbove("TurnBack", "Blend", 0.5f)}),
                           State("TurnBack",
                                 {WhenAbove("FacePlayer", "Blend", 1.5f), WhenBelow("Idle", "Blend", 0.5f)}),
                           State("FacePlayer", {WhenBelow("TurnBack", "Blend", 1.5f)})}});
  enemy->SetFloat("Blend", 0.5f);
  s.Frames(1);
  EXPECT_EQ(enemy->currentStateName(), "Idle") << "exactly at the threshold has not passed it";
  // 2 is above both 0.5 and 1.5, so the conditions of both steps hold at once. Each step still
  // takes its own frame: Idle to TurnBack, then TurnBack to FacePlayer.
  enemy->SetFloat("Blend", 2.f);
  EXPECT_EQ(enemy->GetFloat("Blend"), 2.f);
  s.Frames(1);
  EXPECT_EQ(enemy->currentStateName(), "TurnBack");
  s.Frames(1);
  EXPECT_EQ(enemy->currentStateName(), "FacePlayer");
  // 1 is below 1.5, which leads out of FacePlayer, but not below 0.5, so the animator stops in
  // TurnBack instead of going on to Idle.
  enemy->SetFloat("Blend", 1.f);
  s.Frames(1);
  EXPECT_EQ(enemy->currentStateName(), "TurnBack");
  s.Frames(5);
  EXPECT_EQ(enemy->currentStateName(), "TurnBack") << "1 is neither above 1.5 nor below 0.5";
}

TEST(AnimatorParameters, ListedInDeclarationOrderSoTriggersCanBeResetByName) {
  AnimScene s;
  Animator* enemy = s.MakeAnimator(
      "Enemy", {.parameters = {TriggerParam("IdleGunDownTrigger"), FloatParam("Blend", 1.f),
                               TriggerParam("IdleGunUpTrigger"), TriggerParam("GunShootTrigger")},
                .states = {State("Idle")}});
  Strings listed;
  for (const AnimatorParameter& p : enemy->parameters())
    listed.push_back(p.name + ":" + AnimatorParameterKindName(p.kind));
  EXPECT_EQ(listed, (Strings{"IdleGunDownTrigger:trigger", "Blend:float", "IdleGunUpTrigger:trigger",
                             "GunShootTrigger:trigger"}));

  enemy->SetTrigger("IdleGunUpTrigger");
  enemy->SetTrigger("GunShootTrigger");
  // The kind is checked because the list mixes triggers and floats. Only triggers are reset, so
  // Blend keeps its 1 and nothing is logged.
  for (const AnimatorParameter& p : enemy->parameters())  // the enemy's reset-all-triggers
    if (p.kind == AnimatorParameterKind::Trigger) enemy->ResetTrigger(p.name);
  EXPECT_FALSE(enemy->IsTriggerSet("IdleGunUpTrigger"));
  EXPECT_FALSE(enemy->IsTriggerSet("GunShootTrigger"));
  EXPECT_EQ(enemy->GetFloat("Blend"), 1.f) << "the float keeps its start value from the data";
  EXPECT_TRUE(s.log().empty());
}

TEST(AnimatorParameters, UnknownNamesAndWrongKindsAreLoggedOnceAndDoNothing) {
  AnimScene s;
  Animator* enemy = s.MakeAnimator(
      "Enemy", {.parameters = {FloatParam("Blend", 1.f), TriggerParam("Hit")}, .states = {State("Idle")}});
  enemy->SetTrigger("Blend");
  enemy->SetFloat("Hit", 3.f);
  // Names are case-sensitive, so 'blend' does not reach 'Blend', which still reads 1 below. The
  // second call repeats the same fault and adds no line.
  enemy->SetFloat("blend", 3.f);
  enemy->SetFloat("blend", 4.f);
  EXPECT_EQ(enemy->GetFloat("Missing"), 0.f);
  EXPECT_EQ(enemy->GetFloat("Blend"), 1.f);
  EXPECT_FALSE(enemy->IsTriggerSet("Hit"));
  // The whole log is compared in order: five faulty calls give four lines. GetFloat on an unknown
  // name falls back to 0.
  EXPECT_EQ(s.log(), (Strings{"anim: /Enemy: SetTrigger: 'Blend' is a float parameter, not a trigger",
                              "anim: /Enemy: SetFloat: 'Hit' is a trigger parameter, not a float",
                              "anim: /Enemy: SetFloat: no parameter named 'blend'",
                              "anim: /Enemy: GetFloat: no parameter named 'Missing'"}));
}

TEST(AnimatorData, FaultyTransitionsAreReportedWhenDefinedAndNeverTaken) {
  AnimScene s;
  Animator* anim = s.MakeAnimator(
      "Gate", {.parameters = {FloatParam("Blend")},
               .states = {State("Idle", {OnTrigger("Hit", "Hit"), WhenAbove("Gone", "Blend", 0.f),
                                         OnTrigger("Hit", "Blend")}),
                          State("Hit")},
               .defaultState = "Start"});
  // The default state is reported first, then the transitions in the order they are declared. The
  // third one has a valid target, so its only fault is using a float where a trigger is needed.
  EXPECT_EQ(s.log(),
            (Strings{"anim: /Gate: default state 'Start' is not one of its states; starting in the first",
                     "anim: /Gate: transition from 'Idle' to 'Hit' uses unknown parameter 'Hit'",
                     "anim: /Gate: transition from 'Idle' to 'Gone' goes to an unknown state",
                     "anim: /Gate: transition from 'Idle' to 'Hit' needs a trigger but 'Blend' is a float"}));
  EXPECT_EQ(anim->currentStateName(), "Idle");
  // 5 is above 0, so the condition of the transition to 'Gone' is met. Only its unknown target
  // keeps it from being taken.
  anim->SetFloat("Blend", 5.f);
  s.Frames(3);
  EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST(AnimatorTime, NormalisedTimeHoldsAtOneUnlessLoopingAndStandsStillAtTimeScaleZero) {
  AnimScene s;
  Animator* once = s.MakeAnimator("Once", {.states = {State("Fall", {}, 0.5f)}});
  Animator* looping = s.MakeAnimator("Loop", {.states = {State("Spin", {}, 0.5f, true)}});
  looping->speed = 2.f;
  // Two frames are 0.25 s. Once is at 0.25 / 0.5 = 0.5, while Loop runs at double speed and has
  // played 0.5 s, one full cycle.
  s.Frames(2);
  EXPECT_NEAR(once->normalisedTime(), 0.5f, 1e-6f);
  EXPECT_NEAR(looping->normalisedTime(), 1.f, 1e-6f);
  s.engine.time().timeScale = 0.f;
  s.Frames(10);
  EXPECT_NEAR(once->normalisedTime(), 0.5f, 1e-6f);
  s.engine.time().timeScale = 1.f;
  // Once reaches 0.625 s, past its 0.5 s length, and is held at 1. Loop has played 5 x 0.125 x 2 =
  // 1.25 s, and 1.25 / 0.5 = 2.5.
  s.Frames(3);
  EXPECT_EQ(once->normalisedTime(), 1.f);
  EXPECT_NEAR(looping->normalisedTime(), 2.5f, 1e-6f)
      << "cycles completed plus the fraction of the current one";
  // Changing the length keeps the seconds already played: 1.25 s over the new length of 1.25 s is
  // 1, down from 2.5.
  looping->SetStateLength("Spin", 1.25f);
  EXPECT_NEAR(looping->normalisedTime(), 1.f, 1e-6f);
}

// Serves as a listener's owner that can be destroyed. It reflects nothing, and the lambda
// registered for it does the counting.
class CameraListener : public Component {
  GF_COMPONENT(CameraListener)
 public:
  int heard = 0;
};
void CameraListener::Reflect(TypeBuilder<CameraListener>&) {}

TEST(AnimatorListeners, RemovedOrOwnerlessListenersAreNotCalled) {
  AnimScene s;
  Animator* anim = s.MakeAnimator("Director", CameraDirector());
  auto* brain = s.scene->CreateObject("Brain")->Attach<CameraListener>();
  int plain = 0;
  // Passing brain as the owner ties the listener to that component's life. The lambda holds a bare
  // pointer, so it must not run once brain is gone.
  anim->AddStateChangedListener([brain](const StateChange&) { ++brain->heard; }, brain);
  const AnimatorListenerId id = anim->AddStateChangedListener([&](const StateChange&) { ++plain; });
  anim->Play("WinCam");
  EXPECT_EQ(brain->heard, 1);
  s.scene->Destroy(*brain);
  s.Frames(1);
  // The second listener has no owner, so it stays until it is removed by the id that adding it
  // returned. plain stays at 1, from the WinCam change.
  anim->RemoveStateChangedListener(id);
  anim->Play("PlayCam");  // would touch the destroyed brain if its listener were still called
  EXPECT_EQ(plain, 1);
}

}  // namespace
}  // namespace gf::engine::testing
