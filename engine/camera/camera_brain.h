#pragma once
// Sits on the main camera and shows the live virtual camera. When another camera becomes live
// the view blends from the old one to the new one over the new camera's blend time (or
// `defaultBlendTime`), easing in and out; a switch during a blend starts from what is on screen.
// Runs in the late update, after tweens and motion, in scaled time.
#include "engine/camera/camera_pose.h"
#include "engine/core/component.h"

namespace gf::engine {

class VirtualCamera;

class CameraBrain : public Component {
  GF_COMPONENT(CameraBrain)
 public:
  float defaultBlendTime = 1.f;  // seconds; 0 cuts

  VirtualCamera* liveCamera() const { return live_.get(); }
  bool isBlending() const { return blendDuration_ > 0.f && blendElapsed_ < blendDuration_; }
  // Brings the view to the live camera now (used after a scene start and by tests).
  void ManualUpdate(float dt);

 protected:
  void OnLateFrame() override;

 private:
  CameraPose Blend(const CameraPose& target, float dt);
  void Apply(const CameraPose& pose);

  Ref<VirtualCamera> live_;
  Ref<VirtualCamera> from_;  // the outgoing camera while it still exists
  CameraPose fromPose_;      // the outgoing view when there is no camera to read
  CameraPose shown_;         // what the camera showed last
  float blendElapsed_ = 0.f;
  float blendDuration_ = 0.f;
  bool hasShown_ = false;
};

}  // namespace gf::engine
