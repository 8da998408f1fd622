/*
 * Blends position and field of view in straight lines and rotation by slerp, using the weight as
 * given, without clamping it.
 */
#include "engine/camera/camera_pose.h"

#include <algorithm>

namespace gf::engine {

CameraPose BlendPoses(const CameraPose& a, const CameraPose& b, float t) {
  return {a.position + (b.position - a.position) * t, glm::slerp(a.rotation, b.rotation, t),
          a.fieldOfView + (b.fieldOfView - a.fieldOfView) * t};
}

float EaseInOut(float t) {
  // Input outside 0..1 holds at the ends; 0.25 gives 0.0625 * 2.5 = 0.156.
  t = std::clamp(t, 0.f, 1.f);
  return t * t * (3.f - 2.f * t);
}

}  // namespace gf::engine
