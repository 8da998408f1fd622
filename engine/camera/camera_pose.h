#pragma once
// Where a camera is and how it sees: what virtual cameras produce and the brain blends.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace gf::engine {

struct CameraPose {
  glm::vec3 position{0.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  float fieldOfView = 60.f;  // vertical, degrees
};

// `t` 0 gives `a`, 1 gives `b`; rotation by the shortest way.
CameraPose BlendPoses(const CameraPose& a, const CameraPose& b, float t);

// Slow start, slow finish: 3t^2 - 2t^3 on 0..1.
float EaseInOut(float t);

}  // namespace gf::engine
