#pragma once
// Where the frame is seen from. Left-handed: the camera looks along its +z, y up.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace gf::engine {

struct CameraView {
  glm::vec3 position{0.f, 0.f, -10.f};
  glm::quat rotation{1.f, 0.f, 0.f, 0.f};
  float verticalFovDegrees = 60.f;
  float nearPlane = 0.3f;
  float farPlane = 500.f;

  glm::vec3 Forward() const { return rotation * glm::vec3(0.f, 0.f, 1.f); }
  glm::vec3 Up() const { return rotation * glm::vec3(0.f, 1.f, 0.f); }
  glm::vec3 Right() const { return rotation * glm::vec3(1.f, 0.f, 0.f); }
  glm::mat4 ViewMatrix() const;
  // GL clip space (z in -1..1). `aspect` is width / height.
  glm::mat4 ProjectionMatrix(float aspect) const;
  // A camera at `position` turned to look at `target`.
  static CameraView LookingAt(glm::vec3 position, glm::vec3 target, float verticalFovDegrees = 60.f);
};

}  // namespace gf::engine
