#include "engine/camera/camera.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/hierarchy_order.h"
#include "engine/core/live_components.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"

namespace gf::engine {

void Camera::Reflect(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClip", &Camera::nearClip);
  t.Field("farClip", &Camera::farClip);
  t.Field("clear", &Camera::clear);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("isMain", &Camera::isMain);
}

Camera* Camera::Main(Engine& engine) {
  Scene* scene = engine.activeScene();
  if (!scene) return nullptr;
  // Called many times a frame (the renderer, taps, every enemy's health bar): the live cameras
  // are a short list, and the first in scene order wins as a scene search would have it.
  Camera* first = nullptr;
  for (Camera* c : LiveComponents<Camera>(*scene))
    if (c->isMain && (!first || ComesBeforeInHierarchy(*c, *first))) first = c;
  return first;
}

void Camera::OnActivate() {
  JoinLiveComponents(*this);
}

void Camera::OnDeactivate() {
  LeaveLiveComponents(*this);
}

glm::vec2 Camera::ScreenSize() const {
  return scene().hasEngine() ? glm::vec2(engine().screenSize()) : glm::vec2(1080.f, 1920.f);
}

float Camera::aspect() const {
  glm::vec2 s = ScreenSize();
  return s.y > 0.f ? s.x / s.y : 1.f;
}

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  glm::vec3 eye = t.position();
  return glm::lookAtLH(eye, eye + t.forward(), t.up());
}

glm::mat4 Camera::ProjectionMatrix() const {
  return glm::perspectiveLH_NO(fieldOfView * kDegToRad, aspect(), nearClip, farClip);
}

glm::vec3 Camera::WorldToScreen(const glm::vec3& world) const {
  glm::vec4 clip = ProjectionMatrix() * ViewMatrix() * glm::vec4(world, 1.f);
  float depth = glm::dot(world - transform().position(), transform().forward());
  if (std::abs(clip.w) < 1e-7f) return {0.f, 0.f, depth};
  glm::vec2 ndc = glm::vec2(clip) / clip.w;
  glm::vec2 size = ScreenSize();
  return {(ndc.x + 1.f) * 0.5f * size.x, (ndc.y + 1.f) * 0.5f * size.y, depth};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  Ray ray = ScreenRay(glm::vec2(screen));
  // The ray's direction has a forward component of cos(angle off axis); scale so that the point
  // lies `screen.z` in front of the camera along its forward axis.
  float along = glm::dot(ray.direction, transform().forward());
  return ray.origin + ray.direction * (screen.z / along);
}

Ray Camera::ScreenRay(glm::vec2 screen) const {
  glm::vec2 size = ScreenSize();
  glm::vec2 ndc = screen / size * 2.f - 1.f;
  float tanHalf = std::tan(fieldOfView * kDegToRad * 0.5f);
  glm::vec3 local{ndc.x * tanHalf * aspect(), ndc.y * tanHalf, 1.f};
  return {transform().position(), glm::normalize(transform().rotation() * local)};
}

}  // namespace gf::engine
