/*
 * Turns short calls into animator parameters, transitions and states, and hosts the resulting
 * animators in an engine that a test steps by hand. A test composes an AnimatorDef from the free
 * functions, passes it to MakeAnimator, advances time with Frames and reads the engine's messages
 * through log().
 */
#pragma once
// An engine with a running empty scene and helpers to write animator data briefly.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine::testing {

inline AnimatorParameter FloatParam(std::string name, float value = 0.f) {
  return {.name = std::move(name), .kind = AnimatorParameterKind::Float, .value = value};
}
inline AnimatorParameter TriggerParam(std::string name) {
  return {.name = std::move(name), .kind = AnimatorParameterKind::Trigger};
}
inline AnimatorTransition OnTrigger(std::string to, std::string trigger) {
  return {.to = std::move(to), .when = TransitionCondition::Trigger, .parameter = std::move(trigger)};
}
inline AnimatorTransition WhenAbove(std::string to, std::string param, float threshold) {
  return {.to = std::move(to),
          .when = TransitionCondition::FloatAbove,
          .parameter = std::move(param),
          .threshold = threshold};
}
inline AnimatorTransition WhenBelow(std::string to, std::string param, float threshold) {
  return {.to = std::move(to),
          .when = TransitionCondition::FloatBelow,
          .parameter = std::move(param),
          .threshold = threshold};
}
inline AnimatorTransition AtEnd(std::string to) {
  return {.to = std::move(to), .when = TransitionCondition::StateEnd};
}

// With the default length of 1, eight frames of kFrame cover the state once.
inline AnimatorState State(std::string name, std::vector<AnimatorTransition> transitions = {},
                           float length = 1.f, bool loop = false) {
  return {.name = std::move(name), .length = length, .loop = loop, .transitions = std::move(transitions)};
}

struct AnimScene {
  // A power of two, so repeated sums stay exact in floating point: 8 times 0.125 is exactly 1.
  static constexpr float kFrame = 0.125f;

  Engine engine{EngineConfig{.seed = 5, .assetRoot = "", .echoLog = false}};
  // Not owned: the engine holds the scene, and this pointer is good only until the scene is
  // replaced.
  Scene* scene = nullptr;

  AnimScene() {
    engine.scenes().ReplaceWith(std::make_unique<Scene>(&engine, "anim-test"));
    scene = engine.activeScene();
  }
  Animator* MakeAnimator(const char* name, AnimatorDef def) {
    auto* a = scene->CreateObject(name)->Attach<Animator>();
    // The definition is moved in after attaching, so the animator exists without data for a
    // moment.
    a->Define(std::move(def));
    return a;
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.RunFrame(dt);
  }
  // The cast lets a const fixture reach the engine's log; nothing is changed through it.
  const std::vector<std::string>& log() const { return const_cast<Engine&>(engine).log().lines(); }
};

}  // namespace gf::engine::testing
