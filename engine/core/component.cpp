/*
 * Gives components their way to the scene, the engine and timed work. Everything is reached
 * through object_, which is null until the component is attached, so these calls are not for
 * constructors. Routines and delayed calls are held by the engine's scheduler, with this component
 * passed as their owner.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace gf::engine {

Component::~Component() {
  // The token is shared and can outlive the component, so its holders can still see that the
  // component is gone.
  life_->alive = false;
}

Transform& Component::transform() const {
  return object_->transform();
}
Scene& Component::scene() const {
  return object_->scene();
}
Engine& Component::engine() const {
  return object_->scene().engine();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  object_->scene().OnComponentEnabledChanged(*this);
}

bool Component::IsLive() const {
  return activateHooked_;
}

// Needs an active object in a live scene but not an enabled component, unlike CallAfter; 0 means
// nothing was started.
RoutineId Component::StartRoutine(Routine routine) {
  // Like any routine, one started on an inactive object does not run.
  if (!object_->IsActiveInTree() || !scene().isLive()) return 0;
  return engine().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
  engine().routines().Stop(id);
}
void Component::StopAllRoutines() {
  engine().routines().StopAll(*this);
}

void Component::CallAfter(std::string_view method, float seconds) {
  const MethodInfo* m = Type().FindMethod(method);
  // Checked before liveness, so a misspelt name is logged even when the component is not live.
  if (!m) {
    engine().log().Write("routine: " + Type().name + " has no method '" + std::string(method) + "' to call");
    return;
  }
  if (!IsLive()) return;
  engine().routines().CallAfter(*this, *m, seconds);
}

void Component::CancelCalls() {
  engine().routines().CancelCalls(*this);
}
void Component::CancelCalls(std::string_view method) {
  engine().routines().CancelCalls(*this, method);
}
bool Component::IsCallPending(std::string_view method) const {
  return engine().routines().IsCallPending(*this, method);
}

}  // namespace gf::engine
