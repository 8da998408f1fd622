/*
 * Turns a camera's position, rotation and lens values into left-handed view and projection
 * matrices, and builds a camera aimed at a point.
 */
#include "engine/render/camera_view.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/math.h"

namespace gf::engine {

glm::mat4 CameraView::ViewMatrix() const {
  return glm::lookAtLH(position, position + Forward(), Up());
}

glm::mat4 CameraView::ProjectionMatrix(float aspect) const {
  // LH_NO is glm's left-handed variant with depth from -1 to 1; glm takes the angle in radians.
  return glm::perspectiveLH_NO(glm::radians(verticalFovDegrees), aspect, nearPlane, farPlane);
}

CameraView CameraView::LookingAt(glm::vec3 position, glm::vec3 target, float verticalFovDegrees) {
  CameraView view;
  view.position = position;
  view.verticalFovDegrees = verticalFovDegrees;
  view.rotation = LookRotation(target - position);
  return view;
}

}  // namespace gf::engine
