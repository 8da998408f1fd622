#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

namespace gf::engine {

glm::quat EulerToQuat(const glm::vec3& e) {
  // GLM's YXZ matrix is Ry * Rx * Rz: z first, then x, then y.
  return glm::normalize(
      glm::quat_cast(glm::eulerAngleYXZ(e.y * kDegToRad, e.x * kDegToRad, e.z * kDegToRad)));
}

float WrapAngle360(float degrees) {
  float a = std::fmod(degrees, 360.f);
  if (a < 0.f) a += 360.f;
  if (a >= 360.f) a -= 360.f;
  // Values a hair below 360 from float noise read as 0 so that 0 stays 0.
  if (a > 359.9999f) a = 0.f;
  return a;
}

glm::vec3 QuatToEuler(const glm::quat& q) {
  const glm::mat4 m = glm::mat4_cast(glm::normalize(q));
  float y, x, z;
  glm::extractEulerAngleYXZ(m, y, x, z);
  // Looking straight up or down, y and z turn about the same axis and GLM splits the turn between
  // them by float noise; put it all in y so the same rotation always reads back the same.
  if (std::fabs(m[2][1]) >= 0.9999f) {
    z = 0.f;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {WrapAngle360(x * kRadToDeg), WrapAngle360(y * kRadToDeg), WrapAngle360(z * kRadToDeg)};
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  const float length = glm::length(forward);
  if (length < 1e-6f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = forward / length;
  // A forward along `up` leaves no right axis: lean the up towards world forward, else world right.
  glm::vec3 u = up;
  if (glm::length(glm::cross(u, f)) < 1e-6f) u = kWorldForward;
  if (glm::length(glm::cross(u, f)) < 1e-6f) u = kWorldRight;
  return glm::normalize(glm::quatLookAtLH(f, u));
}

float Angle(const glm::vec3& from, const glm::vec3& to) {
  const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-12f) return 0.f;
  const float c = std::clamp(glm::dot(from, to) / denom, -1.f, 1.f);
  return std::acos(c) * kRadToDeg;
}

float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  const float a = Angle(from, to);
  return glm::dot(glm::cross(from, to), axis) < 0.f ? -a : a;
}

float StepTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}
float Clamp01(float v) {
  return std::clamp(v, 0.f, 1.f);
}

glm::mat4 ComposeTrs(const glm::vec3& p, const glm::quat& r, const glm::vec3& s) {
  glm::mat4 m = glm::mat4_cast(r);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = glm::vec4(p, 1.f);
  return m;
}

}  // namespace gf::engine
