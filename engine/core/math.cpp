#include "engine/core/math.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace gf::engine {

glm::quat EulerToQuat(const glm::vec3& e) {
  const glm::quat qx = glm::angleAxis(e.x * kDegToRad, glm::vec3(1, 0, 0));
  const glm::quat qy = glm::angleAxis(e.y * kDegToRad, glm::vec3(0, 1, 0));
  const glm::quat qz = glm::angleAxis(e.z * kDegToRad, glm::vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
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
  // m[col][row]; R = Ry * Rx * Rz gives R[1][2] (row 1, col 2) = -sin(x).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  const float r12 = m[2][1];
  float x, y, z;
  const float sx = std::clamp(-r12, -1.f, 1.f);
  x = std::asin(sx);
  if (std::fabs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);  // R02, R22
    z = std::atan2(m[0][1], m[1][1]);  // R10, R11
  } else {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    z = 0.f;
    y = std::atan2(-m[0][2], m[0][0]);  // -R20, R00
  }
  return {WrapAngle360(x * kRadToDeg), WrapAngle360(y * kRadToDeg), WrapAngle360(z * kRadToDeg)};
}

glm::quat LookRotation(const glm::vec3& forwardIn, const glm::vec3& upIn) {
  const float len = glm::length(forwardIn);
  if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
  const glm::vec3 f = forwardIn / len;
  glm::vec3 r = glm::cross(upIn, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(0, 0, 1), f);
  if (glm::length(r) < 1e-6f) r = glm::cross(glm::vec3(1, 0, 0), f);
  r = glm::normalize(r);
  const glm::vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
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
