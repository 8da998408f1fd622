/*
 * Places a virtual camera from its targets and picks which of several cameras is live. UpdatePose
 * moves the object's own transform, so each call starts from where the last one left it, and that
 * is what makes damping trail. ChooseLiveCamera ranks candidates by priority, then by the stamp
 * that MakeLive takes from a shared counter. Activation takes a new stamp too, but leaves the
 * standby flag as it was.
 */
#include "engine/camera/virtual_camera.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

#include "engine/core/live_components.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

namespace {
// Shared by every virtual camera: only the order of stamps matters.
uint64_t g_nextLiveStamp = 1;

// The share of the remaining distance to cover in dt. The exponential makes the result independent
// of how time is cut into frames: with damping 0.5, one step of 0.1 s covers 1 - e^-0.2 = 18%, and
// so do two steps of 0.05 s. Zero damping returns early, which also avoids the division.
float DampFactor(float dt, float damping) {
  if (damping <= 0.f) return 1.f;
  return 1.f - std::exp(-dt / damping);
}
}  // namespace

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
  t.Field("priority", &VirtualCamera::priority);
  t.Field("follow", &VirtualCamera::follow);
  t.Field("lookAt", &VirtualCamera::lookAt);
  t.Field("followOffset", &VirtualCamera::followOffset);
  t.Field("offsetSpace", &VirtualCamera::offsetSpace);
  t.Field("lookAtOffset", &VirtualCamera::lookAtOffset);
  t.Field("positionDamping", &VirtualCamera::positionDamping);
  t.Field("rotationDamping", &VirtualCamera::rotationDamping);
  t.Field("fieldOfView", &VirtualCamera::fieldOfView);
  t.Field("blendInTime", &VirtualCamera::blendInTime);
  t.Field("standby", &VirtualCamera::standby_, kHidden);
  t.Method("MakeLive", &VirtualCamera::MakeLive);
}

void VirtualCamera::MakeLive() {
  liveStamp_ = g_nextLiveStamp++;
}

void VirtualCamera::OnActivate() {
  MakeLive();
  JoinLiveComponents(*this);
}

void VirtualCamera::OnDeactivate() {
  LeaveLiveComponents(*this);
}

CameraPose VirtualCamera::CurrentPose() const {
  return {transform().position(), transform().rotation(), fieldOfView};
}

CameraPose VirtualCamera::UpdatePose(float dt, bool snap) {
  Transform& t = transform();
  if (SceneObject* target = follow.get()) {
    const Transform& ft = target->transform();
    // With the default offset (0, 2, -8) and a target at (10, 0, 0), World gives (10, 2, -8); in
    // Target space, a quarter turn about +y makes the offset (-8, 2, 0) and the place (2, 2, 0).
    glm::vec3 offset = offsetSpace == OffsetSpace::Target ? ft.rotation() * followOffset : followOffset;
    glm::vec3 desired = ft.position() + offset;
    float k = snap ? 1.f : DampFactor(dt, positionDamping);
    t.SetPosition(t.position() + (desired - t.position()) * k);
  }
  if (SceneObject* target = lookAt.get()) {
    // Uses the position just set above, so following must come before turning, or the camera would
    // aim from its old place.
    glm::vec3 dir = target->transform().position() + lookAtOffset - t.position();
    // A target closer than about 0.00001 units gives no usable direction and normalizing could
    // divide by zero, so the rotation is kept.
    if (glm::dot(dir, dir) > 1e-10f) {
      glm::quat desired = LookRotation(glm::normalize(dir), kWorldUp);
      float k = snap ? 1.f : DampFactor(dt, rotationDamping);
      t.SetRotation(glm::slerp(t.rotation(), desired, k));
    }
  } else if (SceneObject* target = follow.get(); target && offsetSpace == OffsetSpace::Target) {
    // Following in the target's axes without a look-at target: turn with the target.
    float k = snap ? 1.f : DampFactor(dt, rotationDamping);
    t.SetRotation(glm::slerp(t.rotation(), target->transform().rotation(), k));
  }
  return CurrentPose();
}

VirtualCamera* ChooseLiveCamera(const std::vector<VirtualCamera*>& cameras) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras) {
    if (!c->IsCandidate()) continue;
    // Priorities 10, 10 and 9 with stamps 5, 7 and 8 choose the second: a stamp counts only
    // between equal priorities.
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->liveStamp() > best->liveStamp()))
      best = c;
  }
  return best;
}

}  // namespace gf::engine
