#include "engine/camera/camera_brain.h"

#include "engine/camera/camera.h"
#include "engine/camera/state_driven_camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/live_components.h"
#include "engine/core/scene.h"

namespace gf::engine {

void CameraBrain::Reflect(TypeBuilder<CameraBrain>& t) {
  t.Field("defaultBlendTime", &CameraBrain::defaultBlendTime);
  t.Field("liveCamera", &CameraBrain::live_, kHidden);
  t.Field("blendElapsed", &CameraBrain::blendElapsed_, kHidden);
  t.Field("blendDuration", &CameraBrain::blendDuration_, kHidden);
}

void CameraBrain::OnLateFrame() {
  ManualUpdate(engine().time().frameSeconds);
}

void CameraBrain::ManualUpdate(float dt) {
  // State-driven cameras choose first, so a state change shows in the same frame. (By index: a
  // refresh does not change the list, but an iterator would not survive it if it did.)
  const std::vector<StateDrivenCamera*>& stateDriven = LiveComponents<StateDrivenCamera>(scene());
  for (size_t i = 0; i < stateDriven.size(); ++i) stateDriven[i]->Refresh();
  VirtualCamera* next = ChooseLiveCamera(LiveComponents<VirtualCamera>(scene()));
  if (!next) return;  // nothing to show: the camera stays where it is

  if (next != live_.get()) {
    float duration = next->blendInTime >= 0.f ? next->blendInTime : defaultBlendTime;
    if (!hasShown_ || duration <= 0.f) {
      blendDuration_ = 0.f;
    } else {
      // Interrupting a blend: blend on from what is on screen, not from either camera.
      bool interrupted = isBlending();
      from_ = interrupted ? nullptr : live_;
      if (!from_) fromPose_ = shown_;
      blendDuration_ = duration;
      blendElapsed_ = 0.f;
    }
    live_ = next;
    Apply(Blend(next->UpdatePose(dt, /*snap=*/true), dt));
    return;
  }

  CameraPose target = next->UpdatePose(dt);
  if (isBlending()) blendElapsed_ += dt;
  Apply(Blend(target, dt));
}

CameraPose CameraBrain::Blend(const CameraPose& target, float dt) {
  if (!isBlending()) return target;
  // The outgoing camera keeps following its targets during the blend; once it is gone the blend
  // continues from where it was last seen.
  if (VirtualCamera* f = from_.get()) fromPose_ = f->IsLive() ? f->UpdatePose(dt) : f->CurrentPose();
  return BlendPoses(fromPose_, target, EaseInOut(blendElapsed_ / blendDuration_));
}

void CameraBrain::Apply(const CameraPose& pose) {
  shown_ = pose;
  hasShown_ = true;
  transform().SetPositionAndRotation(pose.position, pose.rotation);
  if (Camera* c = Find<Camera>()) c->fieldOfView = pose.fieldOfView;
}

}  // namespace gf::engine
