// The transform tweens of TweenSystem: each captures its start value when it starts playing.
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"

namespace gf::engine {
namespace {

template <class T>
struct Span {
  T from{};
  T to{};
};

template <class T>
T Mix(const T& a, const T& b, float f) {
  return a + (b - a) * f;
}

}  // namespace

TweenBuilder TweenSystem::MoveTo(Transform& t, const glm::vec3& worldPosition, float seconds) {
  auto span = std::make_shared<Span<glm::vec3>>(Span<glm::vec3>{{}, worldPosition});
  return Make(
      t, [&t, span] { span->from = t.position(); },
      [&t, span](float f) { t.SetPosition(Mix(span->from, span->to, f)); }, seconds);
}

TweenBuilder TweenSystem::MoveLocalTo(Transform& t, const glm::vec3& localPosition, float seconds) {
  auto span = std::make_shared<Span<glm::vec3>>(Span<glm::vec3>{{}, localPosition});
  return Make(
      t, [&t, span] { span->from = t.localPosition(); },
      [&t, span](float f) { t.SetLocalPosition(Mix(span->from, span->to, f)); }, seconds);
}

TweenBuilder TweenSystem::MoveLocalYTo(Transform& t, float localY, float seconds) {
  auto span = std::make_shared<Span<float>>(Span<float>{0.f, localY});
  return Make(
      t, [&t, span] { span->from = t.localPosition().y; },
      [&t, span](float f) {
        glm::vec3 p = t.localPosition();  // x and z as they are now: other tweens may move them
        p.y = Mix(span->from, span->to, f);
        t.SetLocalPosition(p);
      },
      seconds);
}

TweenBuilder TweenSystem::RotateTo(Transform& t, const glm::vec3& worldEuler, float seconds,
                                   RotationMode mode) {
  if (mode == RotationMode::BeyondFull360) {
    auto span = std::make_shared<Span<glm::vec3>>(Span<glm::vec3>{{}, worldEuler});
    return Make(
        t, [&t, span] { span->from = t.eulerDegrees(); },
        [&t, span](float f) { t.SetEulerDegrees(Mix(span->from, span->to, f)); }, seconds);
  }
  auto span = std::make_shared<Span<glm::quat>>(Span<glm::quat>{{}, EulerToQuat(worldEuler)});
  return Make(
      t, [&t, span] { span->from = t.rotation(); },
      [&t, span](float f) { t.SetRotation(glm::slerp(span->from, span->to, f)); }, seconds);
}

TweenBuilder TweenSystem::RotateLocalTo(Transform& t, const glm::vec3& localEuler, float seconds,
                                        RotationMode mode) {
  if (mode == RotationMode::BeyondFull360) {
    auto span = std::make_shared<Span<glm::vec3>>(Span<glm::vec3>{{}, localEuler});
    return Make(
        t, [&t, span] { span->from = t.localEulerDegrees(); },
        [&t, span](float f) { t.SetLocalEulerDegrees(Mix(span->from, span->to, f)); }, seconds);
  }
  auto span = std::make_shared<Span<glm::quat>>(Span<glm::quat>{{}, EulerToQuat(localEuler)});
  return Make(
      t, [&t, span] { span->from = t.localRotation(); },
      [&t, span](float f) { t.SetLocalRotation(glm::slerp(span->from, span->to, f)); }, seconds);
}

TweenBuilder TweenSystem::ScaleTo(Transform& t, float uniformScale, float seconds) {
  auto span = std::make_shared<Span<glm::vec3>>(Span<glm::vec3>{{}, glm::vec3(uniformScale)});
  return Make(
      t, [&t, span] { span->from = t.localScale(); },
      [&t, span](float f) { t.SetLocalScale(Mix(span->from, span->to, f)); }, seconds);
}

}  // namespace gf::engine
