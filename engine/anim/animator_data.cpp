/*
 * Lists the fields of the animator's parameter, transition and state records for reflection, each
 * under its key in the data, and turns a parameter kind into a word.
 */
#include "engine/anim/animator_data.h"

namespace gf::engine {

void AnimatorParameter::Reflect(RecordBuilder<AnimatorParameter>& t) {
  t.Field("name", &AnimatorParameter::name);
  t.Field("kind", &AnimatorParameter::kind);
  t.Field("value", &AnimatorParameter::value);
  // The one field here registered with kHidden: it holds whether a trigger is set, which changes
  // in play.
  t.Field("isSet", &AnimatorParameter::isSet, kHidden);
}

void AnimatorTransition::Reflect(RecordBuilder<AnimatorTransition>& t) {
  t.Field("to", &AnimatorTransition::to);
  t.Field("when", &AnimatorTransition::when);
  t.Field("parameter", &AnimatorTransition::parameter);
  t.Field("threshold", &AnimatorTransition::threshold);
}

void AnimatorState::Reflect(RecordBuilder<AnimatorState>& t) {
  t.Field("name", &AnimatorState::name);
  t.Field("kind", &AnimatorState::kind);
  t.Field("clip", &AnimatorState::clip);
  t.Field("length", &AnimatorState::length);
  t.Field("loop", &AnimatorState::loop);
  t.Field("blendClip", &AnimatorState::blendClip);
  t.Field("blendParameter", &AnimatorState::blendParameter);
  t.Field("blendFrom", &AnimatorState::blendFrom);
  t.Field("blendTo", &AnimatorState::blendTo);
  t.Field("speed", &AnimatorState::speed);
  t.Field("transitions", &AnimatorState::transitions);
}

// A two-way test: a value outside the enum, possible because data stores the integer, also reads
// as "float".
const char* AnimatorParameterKindName(AnimatorParameterKind kind) {
  return kind == AnimatorParameterKind::Trigger ? "trigger" : "float";
}

}  // namespace gf::engine
