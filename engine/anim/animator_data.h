#pragma once
// The data of an animator, as written in scene files: its parameters, its states and the
// transitions between them. Enums are stored as their integers.
//
//   { "type": "Animator", "defaultState": "PlayCam",
//     "parameters": [ { "name": "Hit", "kind": 1 } ],
//     "states": [ { "name": "PlayCam", "transitions": [ { "to": "WinCam", "when": 0, "parameter": "Hit" } ]
//     },
//                 { "name": "WinCam", "clip": "clips/win_cam.json" } ] }
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/enum_range.h"
#include "engine/core/reflection.h"

namespace gf::engine {

enum class AnimatorParameterKind : int32_t {
  Float = 0,
  Trigger = 1,  // set until a transition uses it or it is reset
};
GF_ENUM_RANGE(AnimatorParameterKind, Float, Trigger)

struct AnimatorParameter {
  GF_RECORD(AnimatorParameter)
  std::string name;
  AnimatorParameterKind kind = AnimatorParameterKind::Float;
  float value = 0.f;   // a float's value (its start value in data)
  bool isSet = false;  // a trigger's state
};

enum class TransitionCondition : int32_t {
  Trigger = 0,     // the trigger `parameter` is set; taking the transition resets it
  FloatAbove = 1,  // the float `parameter` > threshold
  FloatBelow = 2,  // the float `parameter` < threshold
  StateEnd = 3,    // the state has played through once (normalised time reached 1)
};
GF_ENUM_RANGE(TransitionCondition, Trigger, StateEnd)

struct AnimatorTransition {
  GF_RECORD(AnimatorTransition)
  std::string to;
  TransitionCondition when = TransitionCondition::Trigger;
  std::string parameter;
  float threshold = 0.f;
};

enum class AnimatorStateKind : int32_t {
  Clip = 0,   // plays `clip` (or nothing when it is empty)
  Blend = 1,  // mixes `clip` and `blendClip` by the float `blendParameter`
};
GF_ENUM_RANGE(AnimatorStateKind, Clip, Blend)

struct AnimatorState {
  GF_RECORD(AnimatorState)
  std::string name;
  AnimatorStateKind kind = AnimatorStateKind::Clip;
  std::string clip;    // asset path of the keyframed clip ("clips/recoil.json"); empty: none
  float length = 1.f;  // seconds of one play-through; taken from `clip` once it is loaded
  bool loop = false;   // taken from `clip` too. A looping state's normalised time keeps growing: 2.5 = half
                       // way through the third cycle
  // A blend state: weight = clamp01((blendParameter - blendFrom) / (blendTo - blendFrom)); weight 0
  // plays `clip`, weight 1 `blendClip`. Both play at the same normalised time.
  std::string blendClip;
  std::string blendParameter;
  float blendFrom = 0.f;
  float blendTo = 1.f;
  float speed = 1.f;
  std::vector<AnimatorTransition> transitions;  // tried in order; the first that holds is taken
};

const char* AnimatorParameterKindName(AnimatorParameterKind kind);

}  // namespace gf::engine
