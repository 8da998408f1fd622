#pragma once
// A camera placement the brain can show. Without targets it films from its own object's
// placement. With a follow target it keeps `followOffset` from it (in world axes, or in the
// target's own axes); with a look-at target it turns to face it (plus `lookAtOffset`).
// Damping is a time constant in seconds: 0 snaps, larger values trail the target more.
//
// The live virtual camera is the candidate with the highest priority; among equal priorities, the
// one enabled or made live last. A camera on standby (held by a state-driven camera that chose
// another) is no candidate.
#include <cstdint>
#include <glm/vec3.hpp>

#include "engine/camera/camera_pose.h"
#include "engine/core/component.h"
#include "engine/core/enum_range.h"

namespace gf::engine {

enum class OffsetSpace : int32_t { World, Target };
GF_ENUM_RANGE(OffsetSpace, World, Target)

class VirtualCamera : public Component {
  GF_COMPONENT(VirtualCamera)
 public:
  int32_t priority = 10;
  Ref<SceneObject> follow;
  Ref<SceneObject> lookAt;
  glm::vec3 followOffset{0.f, 2.f, -8.f};
  OffsetSpace offsetSpace = OffsetSpace::World;
  glm::vec3 lookAtOffset{0.f};
  float positionDamping = 0.f;  // seconds
  float rotationDamping = 0.f;  // seconds
  float fieldOfView = 60.f;
  // Seconds for the brain to blend to this camera; negative: the brain's default.
  float blendInTime = -1.f;

  // Wins ties with cameras of the same priority from now on.
  void MakeLive();
  bool standby() const { return standby_; }
  void SetStandby(bool standby) { standby_ = standby; }
  bool IsCandidate() const { return IsLive() && !standby_; }
  uint64_t liveStamp() const { return liveStamp_; }

  // Moves the camera's object towards its targets by `dt` seconds of damping and returns where
  // it films from. `snap` skips damping (a camera just made live starts on its mark).
  CameraPose UpdatePose(float dt, bool snap = false);
  CameraPose CurrentPose() const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;

 private:
  bool standby_ = false;
  uint64_t liveStamp_ = 0;
};

// The live camera among `cameras` (see above), or none.
VirtualCamera* ChooseLiveCamera(const std::vector<VirtualCamera*>& cameras);

}  // namespace gf::engine
