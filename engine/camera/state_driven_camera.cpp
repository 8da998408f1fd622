/*
 * Maps the animator's current state name to a bound virtual camera and shows the choice through
 * standby flags and live stamps. Refresh does the work, on activation and whenever it is called
 * later, and returns early while the applied state is unchanged. applied_ says whether
 * appliedState_ still describes the cameras, so it must be cleared whenever their standby flags
 * are changed wholesale.
 */
#include "engine/camera/state_driven_camera.h"

#include "engine/anim/animator.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/live_components.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

void CameraStateBinding::Reflect(RecordBuilder<CameraStateBinding>& t) {
  t.Field("state", &CameraStateBinding::state);
  t.Field("camera", &CameraStateBinding::camera);
}

void StateDrivenCamera::Reflect(TypeBuilder<StateDrivenCamera>& t) {
  t.Field("animator", &StateDrivenCamera::animator);
  t.Field("states", &StateDrivenCamera::states);
  t.Field("appliedState", &StateDrivenCamera::appliedState_, kHidden);
}

const Animator* StateDrivenCamera::Source() const {
  if (const Animator* a = animator.get()) return a;
  return Find<Animator>();
}

void StateDrivenCamera::Refresh() {
  const Animator* source = Source();
  if (!source) return;
  const std::string& state = source->currentStateName();
  if (applied_ && state == appliedState_) return;
  VirtualCamera* chosen = nullptr;
  // The first binding with this name and a set camera wins; later duplicates are ignored.
  for (const CameraStateBinding& b : states)
    if (b.state == state && b.camera) {
      chosen = b.camera.get();
      break;
    }
  // An unbound state keeps the last choice; it is looked up again next time, so bindings set
  // after enabling still take effect.
  if (!chosen) return;
  appliedState_ = state;
  applied_ = true;
  Choose(chosen);
}

void StateDrivenCamera::Choose(VirtualCamera* chosen) {
  // Cameras are compared, not bindings, so a camera bound to several states stays off standby when
  // any of them is chosen.
  for (const CameraStateBinding& b : states)
    if (VirtualCamera* c = b.camera.get()) c->SetStandby(c != chosen);
  // The new stamp wins only among equal priorities; a candidate elsewhere with a higher priority
  // still comes first.
  chosen->MakeLive();
}

void StateDrivenCamera::OnActivate() {
  JoinLiveComponents(*this);
  // Forces a fresh choice even if the state has the same name as before, since deactivation left
  // the bound cameras on standby.
  applied_ = false;
  Refresh();
}

void StateDrivenCamera::OnDeactivate() {
  LeaveLiveComponents(*this);
  for (const CameraStateBinding& b : states)
    if (VirtualCamera* c = b.camera.get()) c->SetStandby(true);
  applied_ = false;
}

}  // namespace gf::engine
