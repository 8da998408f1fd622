/*
 * Runs a state machine that plays clips on an object. Each late frame moves the current state's
 * time on, samples its clip, then tries the any-state transitions and, if none was taken, the
 * state's own. Transitions, Play and the default state all go through Enter, which resets the
 * time, starts the clip and tells the listeners. The current state is kept by name and looked up
 * on each use, so replacing the state list leaves no stale pointer behind. Clips are loaded before
 * the first state is entered.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

// The current state and its time are registered beside the set-up data, which is how OnCreate can
// find a state already chosen. Listeners and the list of reported names are not registered.
void Animator::Reflect(TypeBuilder<Animator>& t) {
  t.Field("defaultState", &Animator::defaultState_);
  t.Field("speed", &Animator::speed);
  t.Field("parameters", &Animator::parameters_);
  t.Field("states", &Animator::states_);
  t.Field("anyStateTransitions", &Animator::anyStateTransitions_);
  t.Field("currentState", &Animator::currentState_, kHidden);
  t.Field("stateSeconds", &Animator::stateSeconds_, kHidden);
}

// Replaces the whole set-up and starts again, while listeners stay registered. The current name is
// cleared before the default state is entered, so the old state is not passed to listeners as the
// previous one, even if the new list has a state of the same name. Clearing `reported_` lets
// problems with the new data be written again.
void Animator::Define(AnimatorDef def) {
  parameters_ = std::move(def.parameters);
  states_ = std::move(def.states);
  anyStateTransitions_ = std::move(def.anyStateTransitions);
  defaultState_ = std::move(def.defaultState);
  currentState_.clear();
  stateSeconds_ = 0.f;
  reported_.clear();
  CheckData();
  clipPlayer_.LoadClips(*this, states_);
  EnterDefaultState();
}

void Animator::OnCreate() {
  CheckData();
  clipPlayer_.LoadClips(*this, states_);
  if (!currentState()) EnterDefaultState();  // a state saved in the data is kept
}

void Animator::EnterDefaultState() {
  // Without states the current name stays as it is, and Advance returns early because it finds no
  // current state.
  if (states_.empty()) return;
  AnimatorState* s = defaultState_.empty() ? nullptr : FindState(defaultState_);
  Enter(s ? *s : states_.front());  // an unknown default was reported by CheckData
}

void Animator::OnLateFrame() {
  Advance(engine().time().frameSeconds);
}

// --- reporting ---

void Animator::Report(const std::string& problem) const {
  const std::string line = "anim: " + object().Path() + ": " + problem;
  // An animator can be defined in a scene that has no engine, and so no log; its messages then go
  // to stderr.
  if (object().scene().hasEngine()) {
    object().scene().engine().log().Write(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// Keeps a call repeated every frame with a wrong name from writing a line each time. The key is
// the name alone, so a second problem with the same name stays silent until Define clears the
// list.
void Animator::ReportOnce(std::string_view key, const std::string& problem) const {
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
  reported_.emplace_back(key);
  Report(problem);
}

void Animator::CheckData() {
  // Bad data is reported once here; the faulty transitions are then simply never taken.
  for (size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name.empty()) Report("state " + std::to_string(i) + " has no name");
    // Each entry is compared only with those before it, so a pair is reported once: two equal
    // names give one message, three give three.
    for (size_t j = 0; j < i; ++j)
      if (states_[j].name == states_[i].name && !states_[i].name.empty())
        Report("two states are named '" + states_[i].name + "'; the first is used");
  }
  for (size_t i = 0; i < parameters_.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (parameters_[j].name == parameters_[i].name)
        Report("two parameters are named '" + parameters_[i].name + "'; the first is used");
  if (!defaultState_.empty() && !FindState(defaultState_))
    Report("default state '" + defaultState_ + "' is not one of its states; starting in the first");

  // `from` is both message text and the mark of the any-state list. State names are passed in
  // quotes, so a state that is itself called "any state" is not mistaken for that list.
  auto checkList = [&](const std::vector<AnimatorTransition>& list, const std::string& from) {
    for (const AnimatorTransition& t : list) {
      const std::string where = "transition from " + from + " to '" + t.to + "'";
      if (!FindState(t.to)) Report(where + " goes to an unknown state");
      switch (t.when) {
        case TransitionCondition::Trigger:
        case TransitionCondition::FloatAbove:
        case TransitionCondition::FloatBelow: {
          const auto kind = t.when == TransitionCondition::Trigger ? AnimatorParameterKind::Trigger
                                                                   : AnimatorParameterKind::Float;
          auto it = std::find_if(parameters_.begin(), parameters_.end(),
                                 [&](const auto& p) { return p.name == t.parameter; });
          if (it == parameters_.end())
            Report(where + " uses unknown parameter '" + t.parameter + "'");
          else if (it->kind != kind)
            Report(where + " needs a " + AnimatorParameterKindName(kind) + " but '" + t.parameter +
                   "' is a " + AnimatorParameterKindName(it->kind));
          break;
        }
        case TransitionCondition::StateEnd:
          if (from == "any state")
            Report(where + " waits for the end of a state, which any-state transitions cannot");
          break;
        // A number outside the enum can still sit in the field; Holds answers false for it.
        default:
          Report(where + " has unknown condition " + std::to_string(static_cast<int32_t>(t.when)) +
                 " (0 trigger, 1 float above, 2 float below, 3 state end)");
      }
    }
  };
  checkList(anyStateTransitions_, "any state");
  for (const AnimatorState& s : states_) checkList(s.transitions, "'" + s.name + "'");
}

// --- look-ups ---

AnimatorState* Animator::FindState(std::string_view name) {
  // Returns the first match, which settles duplicate names. The pointer is into `states_` and is
  // good only until that list is replaced.
  auto it =
      std::find_if(states_.begin(), states_.end(), [&](const AnimatorState& s) { return s.name == name; });
  return it == states_.end() ? nullptr : &*it;
}

const AnimatorState* Animator::FindState(std::string_view name) const {
  return const_cast<Animator*>(this)->FindState(name);
}

// `use` names the calling operation in the message. A parameter of the wrong kind counts as
// missing, so setters then do nothing and getters return 0 or false.
AnimatorParameter* Animator::FindParameter(std::string_view name, AnimatorParameterKind kind,
                                           const char* use) {
  auto it =
      std::find_if(parameters_.begin(), parameters_.end(), [&](const auto& p) { return p.name == name; });
  if (it == parameters_.end()) {
    ReportOnce(name, std::string(use) + ": no parameter named '" + std::string(name) + "'");
    return nullptr;
  }
  if (it->kind != kind) {
    ReportOnce(name, std::string(use) + ": '" + std::string(name) + "' is a " +
                         AnimatorParameterKindName(it->kind) + " parameter, not a " +
                         AnimatorParameterKindName(kind));
    return nullptr;
  }
  return &*it;
}

const AnimatorParameter* Animator::FindParameter(std::string_view name, AnimatorParameterKind kind,
                                                 const char* use) const {
  return const_cast<Animator*>(this)->FindParameter(name, kind, use);
}

bool Animator::HasState(std::string_view name) const {
  return FindState(name) != nullptr;
}

const AnimatorState* Animator::currentState() const {
  return FindState(currentState_);
}

float Animator::normalisedTime() const {
  const AnimatorState* s = currentState();
  if (!s) return 0.f;
  if (s->length <= 0.f) return 1.f;  // an instant state is over as soon as it begins
  const float n = stateSeconds_ / s->length;
  return s->loop ? n : std::min(n, 1.f);
}

// --- parameters ---

void Animator::SetFloat(std::string_view name, float value) {
  if (auto* p = FindParameter(name, AnimatorParameterKind::Float, "SetFloat")) p->value = value;
}

float Animator::GetFloat(std::string_view name) const {
  const auto* p = FindParameter(name, AnimatorParameterKind::Float, "GetFloat");
  return p ? p->value : 0.f;
}

void Animator::SetTrigger(std::string_view name) {
  if (auto* p = FindParameter(name, AnimatorParameterKind::Trigger, "SetTrigger")) p->isSet = true;
}

void Animator::ResetTrigger(std::string_view name) {
  if (auto* p = FindParameter(name, AnimatorParameterKind::Trigger, "ResetTrigger")) p->isSet = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const auto* p = FindParameter(name, AnimatorParameterKind::Trigger, "IsTriggerSet");
  return p && p->isSet;
}

void Animator::SetStateLength(std::string_view stateName, float seconds) {
  if (AnimatorState* s = FindState(stateName)) {
    // The time already played is kept: cutting a non-looping state from 1 s to 0.5 s when it is
    // 0.6 s in ends it at once. A negative length becomes 0, an instant state.
    s->length = std::max(seconds, 0.f);
  } else {
    ReportOnce(stateName, "SetStateLength: no state named '" + std::string(stateName) + "'");
  }
}

// --- states ---

bool Animator::Play(std::string_view stateName) {
  AnimatorState* s = FindState(stateName);
  if (!s) {
    std::string known;
    for (const AnimatorState& st : states_) known += (known.empty() ? "" : ", ") + st.name;
    ReportOnce(stateName, "Play: no state named '" + std::string(stateName) +
                              "' (states: " + (known.empty() ? "none" : known) + ")");
    return false;
  }
  // Asking for the state already playing does not restart it, so Play may be called every frame.
  // It still returns true.
  if (s->name != currentState_) Enter(*s);
  return true;
}

bool Animator::Holds(const AnimatorTransition& t) const {
  // Looks up without reporting, unlike FindParameter, because this runs for transitions every
  // frame and CheckData has already named the faulty ones.
  auto param = [&](AnimatorParameterKind kind) -> const AnimatorParameter* {
    auto it = std::find_if(parameters_.begin(), parameters_.end(),
                           [&](const auto& p) { return p.name == t.parameter; });
    return it != parameters_.end() && it->kind == kind ? &*it : nullptr;
  };
  switch (t.when) {
    case TransitionCondition::Trigger: {
      const auto* p = param(AnimatorParameterKind::Trigger);
      return p && p->isSet;
    }
    case TransitionCondition::FloatAbove: {
      const auto* p = param(AnimatorParameterKind::Float);
      // Both float comparisons are strict: a value equal to the threshold is neither above nor
      // below it.
      return p && p->value > t.threshold;
    }
    case TransitionCondition::FloatBelow: {
      const auto* p = param(AnimatorParameterKind::Float);
      return p && p->value < t.threshold;
    }
    case TransitionCondition::StateEnd:
      // For a looping state this becomes true after the first round and stays true, since its
      // normalised time is not capped.
      return normalisedTime() >= 1.f;
  }
  return false;
}

// List order is priority: the first transition that holds is taken and the rest are not looked at.
// Returns whether a state was entered.
bool Animator::TryTransitions(const std::vector<AnimatorTransition>& list, bool fromAnyState) {
  for (const AnimatorTransition& t : list) {
    if (fromAnyState && t.when == TransitionCondition::StateEnd) continue;
    // From any state, only a trigger may re-enter the current state; a float condition would
    // restart it every frame.
    if (fromAnyState && t.to == currentState_ && t.when != TransitionCondition::Trigger) continue;
    AnimatorState* target = FindState(t.to);
    if (!target || !Holds(t)) continue;
    // Only the transition taken uses up its trigger; otherwise the trigger stays set for later
    // frames. It is cleared before Enter, so a listener that sets it again is not overruled.
    if (t.when == TransitionCondition::Trigger)
      if (auto* p = FindParameter(t.parameter, AnimatorParameterKind::Trigger, "transition"))
        p->isSet = false;
    Enter(*target);
    return true;
  }
  return false;
}

void Animator::Advance(float dt) {
  const AnimatorState* s = currentState();
  if (!s) return;
  // The two speeds multiply: a dt of 0.02 s at speeds 2 and 0.5 adds 0.02 s. Time past a state's
  // end is not carried over, as Enter starts the next one from 0.
  stateSeconds_ += dt * speed * s->speed;
  clipPlayer_.Sample(*this, *s, stateSeconds_);  // its events may change anything, `s` included
  // Nothing of the lists is touched after a state is entered: its listeners may call Define.
  if (TryTransitions(anyStateTransitions_, true)) return;
  // Looked up afresh because the clip's events may have called Play or Define since `s` was found.
  if (const AnimatorState* now = currentState()) TryTransitions(now->transitions, false);
}

void Animator::Enter(AnimatorState& state) {
  const AnimatorState* previous = FindState(currentState_);
  // Listeners may change the state lists, so they are shown copies; without listeners (most
  // animators, which change state many times a second in play) nothing is copied.
  const bool anyListener = !listeners_.empty();
  AnimatorState fromCopy = anyListener && previous ? *previous : AnimatorState{};
  currentState_ = state.name;
  stateSeconds_ = 0.f;
  clipPlayer_.Begin(*this, state);
  if (!anyListener) return;
  const AnimatorState toCopy = state;

  // A listener may call Play and so enter another state inside this loop. The depth counts such
  // nested rounds, and entries are erased only when the outermost ends, so no running loop has its
  // indices shifted.
  ++notifyDepth_;
  // Goes by index and rereads the size because a callback may add listeners, which could move the
  // vector's storage. One added now is also called in this round.
  for (size_t i = 0; i < listeners_.size(); ++i) {
    Listener& l = listeners_[i];
    if (!l.callback || (l.hasOwner && !(l.owner && l.owner->alive))) continue;
    StateChangedCallback callback = l.callback;  // the list may grow while it runs
    // A throwing listener must not stop the others, nor skip the decrement below, without which
    // removed entries would never be erased.
    try {
      callback(StateChange{*this, previous ? &fromCopy : nullptr, toCopy});
    } catch (const std::exception& ex) {
      Report(std::string("a state-changed listener failed: ") + ex.what());
    } catch (...) {
      Report("a state-changed listener failed with an unknown error");
    }
  }
  --notifyDepth_;
  if (notifyDepth_ == 0)
    std::erase_if(listeners_, [](const Listener& l) {
      return !l.callback || (l.hasOwner && !(l.owner && l.owner->alive));
    });
}

// --- listeners ---

AnimatorListenerId Animator::AddStateChangedListener(StateChangedCallback callback, const Component* owner) {
  Listener l;
  l.id = nextListenerId_++;
  l.callback = std::move(callback);
  if (owner) {
    // Holds the owner's life token, not a pointer to the owner, so the check before each call
    // still works once the component is gone. `hasOwner` tells a listener whose owner has died
    // from one that never had any.
    l.owner = owner->lifeToken();
    l.hasOwner = true;
  }
  listeners_.push_back(std::move(l));
  return listeners_.back().id;
}

// Emptying the callback silences the listener at once, even in the middle of a round. A listener
// may remove itself, since Enter runs a copy of the callback. An unknown id changes nothing.
void Animator::RemoveStateChangedListener(AnimatorListenerId id) {
  for (Listener& l : listeners_)
    if (l.id == id) l.callback = nullptr;  // erased after any notification under way
  if (notifyDepth_ == 0) std::erase_if(listeners_, [](const Listener& l) { return !l.callback; });
}

}  // namespace gf::engine
