#pragma once
// Animator: a state machine of named states driven by float and trigger parameters.
//
// The animator enters its default state (or its first) when created. Each frame, after the
// updates, routines and tweens (in OnLateFrame, by the scaled frame time), it advances the time in
// its state and takes at most one transition: any-state transitions first, then the current
// state's, each list in order. So a trigger set during the frame's updates is seen the same frame.
//
// Names are case-sensitive. A state or parameter name the animator lacks finds nothing: the call
// does nothing and logs one line ("anim: ...") the first time that name is asked of this animator.
//
// A state may name a keyframed clip, or blend two clips on a float (animator_data.h): the
// animator's clip player loads them when the data is set, takes each state's length and loop flag
// from its clip, and writes the pose every time the state's time moves, before the transitions are
// tried, so a one-shot state shows its last pose and calls its last events before it ends.
// Other components may still read currentState()->clip and normalisedTime().
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_data.h"
#include "engine/anim/clip_player.h"
#include "engine/core/component.h"

namespace gf::engine {

class Animator;

struct StateChange {
  Animator& animator;
  const AnimatorState* from;  // none when entering the first state
  const AnimatorState& to;
};

using StateChangedCallback = std::function<void(const StateChange&)>;
using AnimatorListenerId = uint32_t;

// An animator's data made in code (scene files fill the same fields through reflection).
struct AnimatorDef {
  std::vector<AnimatorParameter> parameters;  // in declaration order
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;  // tried from every state, before its own
  std::string defaultState;                             // empty: the first state
};

class Animator : public Component {
  GF_COMPONENT(Animator)
 public:
  float speed = 1.f;

  // Replaces the states and parameters, checks them, and enters the default state.
  void Define(AnimatorDef def);

  // Enters the state at its start. Playing the state that is already playing keeps it going and
  // announces nothing. False (and a log line) for an unknown name.
  bool Play(std::string_view stateName);
  bool HasState(std::string_view stateName) const;
  const std::string& currentStateName() const { return currentState_; }
  const AnimatorState* currentState() const;
  float stateSeconds() const { return stateSeconds_; }
  // Play-throughs of the current state: 0 at entry, 1 at its end (held there unless it loops).
  float normalisedTime() const;

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;  // 0 for an unknown name
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;
  // Every parameter in declaration order, with its name, kind and value.
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorState>& states() const { return states_; }

  void SetStateLength(std::string_view stateName, float seconds);

  // Called after every change of state, the first entry included. A listener with an owner is
  // dropped once that component is destroyed.
  AnimatorListenerId AddStateChangedListener(StateChangedCallback callback, const Component* owner = nullptr);
  void RemoveStateChangedListener(AnimatorListenerId id);

  // Advances by `dt` scaled seconds and takes at most one transition. Run by OnLateFrame.
  void Advance(float dt);

 protected:
  void OnCreate() override;
  void OnLateFrame() override;

 private:
  friend class ClipPlayer;  // reports through the animator's log lines

  struct Listener {
    AnimatorListenerId id = 0;
    StateChangedCallback callback;
    std::shared_ptr<LifeToken> owner;  // none: lives as long as the animator
    bool hasOwner = false;
  };

  AnimatorState* FindState(std::string_view name);
  const AnimatorState* FindState(std::string_view name) const;
  AnimatorParameter* FindParameter(std::string_view name, AnimatorParameterKind kind, const char* use);
  const AnimatorParameter* FindParameter(std::string_view name, AnimatorParameterKind kind,
                                         const char* use) const;
  bool Holds(const AnimatorTransition& transition) const;
  bool TryTransitions(const std::vector<AnimatorTransition>& list, bool fromAnyState);
  void Enter(AnimatorState& state);
  void EnterDefaultState();
  void CheckData();
  void Report(const std::string& problem) const;
  void ReportOnce(std::string_view key, const std::string& problem) const;

  // Reflected as "parameters", "states", "anyStateTransitions", "defaultState".
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> anyStateTransitions_;
  std::string defaultState_;

  std::string currentState_;  // reflected as "currentState" for the dump
  float stateSeconds_ = 0.f;
  std::vector<Listener> listeners_;
  AnimatorListenerId nextListenerId_ = 1;
  int notifyDepth_ = 0;
  mutable std::vector<std::string> reported_;  // names already logged as unknown
  ClipPlayer clipPlayer_;
};

}  // namespace gf::engine
