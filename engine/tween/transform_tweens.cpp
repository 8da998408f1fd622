// The transform tweens of TweenSystem: each captures its start value when it starts playing.
// Values travel in the tween's own span (vec4), so each setter captures only its transform.
#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/tween/tween_system.h"

namespace gf::engine {
namespace {

glm::vec4 FromVec3(const glm::vec3& v) {
  return {v, 0.f};
}
glm::vec3 Vec3(const glm::vec4& v) {
  return glm::vec3(v);
}
glm::vec4 FromQuat(const glm::quat& q) {
  return {q.x, q.y, q.z, q.w};
}
// The glm::quat constructor takes w first while the span stores it last, so this order has to
// mirror FromQuat or every rotation comes out scrambled.
glm::quat Quat(const glm::vec4& v) {
  return glm::quat(v.w, v.x, v.y, v.z);
}

glm::vec3 Mix3(const glm::vec4& a, const glm::vec4& b, float f) {
  return Vec3(a) + (Vec3(b) - Vec3(a)) * f;
}

}  // namespace

// Both lambdas hold t by reference. The tween's target is t's object, and the system checks that
// it is alive before running either of them.
TweenBuilder TweenSystem::MoveTo(Transform& t, const glm::vec3& worldPosition, float seconds) {
  return Make(
      t, FromVec3(worldPosition), [&t](Span& s) { s.from = FromVec3(t.position()); },
      [&t](const Span& s, float f) { t.SetPosition(Mix3(s.from, s.to, f)); }, seconds);
}

TweenBuilder TweenSystem::MoveLocalTo(Transform& t, const glm::vec3& localPosition, float seconds) {
  return Make(
      t, FromVec3(localPosition), [&t](Span& s) { s.from = FromVec3(t.localPosition()); },
      [&t](const Span& s, float f) { t.SetLocalPosition(Mix3(s.from, s.to, f)); }, seconds);
}

// The height travels in the x lane of the span, since a single number always uses the first
// component.
TweenBuilder TweenSystem::MoveLocalYTo(Transform& t, float localY, float seconds) {
  return Make(
      t, glm::vec4(localY, 0.f, 0.f, 0.f), [&t](Span& s) { s.from.x = t.localPosition().y; },
      [&t](const Span& s, float f) {
        glm::vec3 p = t.localPosition();  // x and z as they are now: other tweens may move them
        p.y = s.from.x + (s.to.x - s.from.x) * f;
        t.SetLocalPosition(p);
      },
      seconds);
}

TweenBuilder TweenSystem::RotateTo(Transform& t, const glm::vec3& worldEuler, float seconds,
                                   RotationMode mode) {
  // Blending the angles as plain numbers keeps whole turns: from 0 to 720 on y, half the eased way
  // is 360. As quaternions 0 and 720 are the same rotation, so nothing would turn.
  if (mode == RotationMode::BeyondFull360)
    return Make(
        t, FromVec3(worldEuler), [&t](Span& s) { s.from = FromVec3(t.eulerDegrees()); },
        [&t](const Span& s, float f) { t.SetEulerDegrees(Mix3(s.from, s.to, f)); }, seconds);
  // glm::slerp negates one end when the two quaternions lie more than a quarter turn apart in
  // their own space, which gives the short way: 350 to 10 degrees turns by 20, not 340.
  return Make(
      t, FromQuat(EulerToQuat(worldEuler)), [&t](Span& s) { s.from = FromQuat(t.rotation()); },
      [&t](const Span& s, float f) { t.SetRotation(glm::slerp(Quat(s.from), Quat(s.to), f)); }, seconds);
}

TweenBuilder TweenSystem::RotateLocalTo(Transform& t, const glm::vec3& localEuler, float seconds,
                                        RotationMode mode) {
  if (mode == RotationMode::BeyondFull360)
    return Make(
        t, FromVec3(localEuler), [&t](Span& s) { s.from = FromVec3(t.localEulerDegrees()); },
        [&t](const Span& s, float f) { t.SetLocalEulerDegrees(Mix3(s.from, s.to, f)); }, seconds);
  return Make(
      t, FromQuat(EulerToQuat(localEuler)), [&t](Span& s) { s.from = FromQuat(t.localRotation()); },
      [&t](const Span& s, float f) { t.SetLocalRotation(glm::slerp(Quat(s.from), Quat(s.to), f)); }, seconds);
}

// The end value is the same on all axes but the start is read per axis, so (1, 2, 1) going to 3
// passes through (2, 2.5, 2) halfway.
TweenBuilder TweenSystem::ScaleTo(Transform& t, float uniformScale, float seconds) {
  return Make(
      t, FromVec3(glm::vec3(uniformScale)), [&t](Span& s) { s.from = FromVec3(t.localScale()); },
      [&t](const Span& s, float f) { t.SetLocalScale(Mix3(s.from, s.to, f)); }, seconds);
}

}  // namespace gf::engine
