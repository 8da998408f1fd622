#pragma once
// World conventions: left-handed, y up, +z forward; Euler angles in degrees applied z, then x,
// then y (rotation = Ry * Rx * Rz); angles read back from a rotation lie in [0, 360).
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace gf::engine {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

inline const glm::vec3 kWorldUp{0.f, 1.f, 0.f};
inline const glm::vec3 kWorldForward{0.f, 0.f, 1.f};
inline const glm::vec3 kWorldRight{1.f, 0.f, 0.f};

glm::quat EulerToQuat(const glm::vec3& eulerDegrees);
glm::vec3 QuatToEuler(const glm::quat& q);  // each angle in [0, 360)

// Wraps an angle in degrees into [0, 360).
float WrapAngle360(float degrees);

// The rotation whose +z points along `forward` and whose +y leans towards `up` (GLM's left-handed
// look rotation). A forward parallel to up keeps a stable right axis. The one look rotation of the
// engine: transforms, cameras and the presenter all use it.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = kWorldUp);

// Unsigned angle between two directions, degrees in [0, 180].
float Angle(const glm::vec3& from, const glm::vec3& to);
// Angle from `from` to `to` in degrees, negative when cross(from, to) points against `axis`.
float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

// Moves `current` towards `target` by at most `maxDelta`.
float StepTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t);
float Clamp01(float v);

glm::mat4 ComposeTrs(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);

}  // namespace gf::engine
