#pragma once
// The eye the scene is drawn through. It looks along its object's +z (left-handed, y up) over
// the logical screen; the one flagged `isMain` is the main camera.
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/enum_range.h"

namespace gf::engine {

class Engine;

enum class CameraClear : int32_t { Sky, SolidColor };
GF_ENUM_RANGE(CameraClear, Sky, SolidColor)

struct Ray {
  glm::vec3 origin{0.f};
  glm::vec3 direction{0.f, 0.f, 1.f};  // unit length
};

class Camera : public Component {
  GF_COMPONENT(Camera)
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 500.f;
  CameraClear clear = CameraClear::Sky;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
  bool isMain = true;

  // The first active, enabled main camera of the running scene, or none.
  static Camera* Main(Engine& engine);

  float aspect() const;  // logical screen width / height
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix() const;  // GL clip space, z in -1..1

  // x, y in logical pixels (y up); z the distance in front of the camera along its forward axis
  // (negative behind it).
  glm::vec3 WorldToScreen(const glm::vec3& world) const;
  // `screen` z is the distance in front of the camera.
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  Ray ScreenRay(glm::vec2 screen) const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  glm::vec2 ScreenSize() const;
};

}  // namespace gf::engine
