/*
 * Switches between virtual cameras by rewriting their priorities, and counts and logs clicks. Each
 * frame the switcher checks its key and may step its index; both the start and a step end in
 * Apply, which writes the priorities. The Reflect methods expose fields and callable methods by
 * name, and RegisterShowcaseTypes makes both types known to the engine.
 */
#include "tools/showcase/showcase_components.h"

#include "engine/camera/virtual_camera.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"

namespace gf::showcase {

using engine::Register;

void CameraSwitcher::Reflect(TypeBuilder<CameraSwitcher>& t) {
  t.Field("key", &CameraSwitcher::key);
  t.Field("cameras", &CameraSwitcher::cameras);
  t.Field("livePriority", &CameraSwitcher::livePriority);
  t.Field("restPriority", &CameraSwitcher::restPriority);
  t.Field("current", &CameraSwitcher::current);
  t.Method("SwitchToNext", &CameraSwitcher::SwitchToNext);
}

void CameraSwitcher::OnStart() {
  Apply();
}

void CameraSwitcher::OnFrame() {
  if (engine().input().KeyWentDown(key)) SwitchToNext();
}

void CameraSwitcher::SwitchToNext() {
  if (cameras.empty()) return;
  // Wraps round: with 3 cameras, index 2 goes to 0. The check above prevents a modulo by zero.
  current = (current + 1) % static_cast<int32_t>(cameras.size());
  Apply();
}

void CameraSwitcher::Apply() {
  if (cameras.empty()) return;
  // current is a reflected field, so a value out of range falls back to the first camera.
  if (current < 0 || current >= static_cast<int32_t>(cameras.size())) current = 0;
  for (size_t i = 0; i < cameras.size(); ++i)
    if (VirtualCamera* camera = cameras[i].get())
      camera->priority = static_cast<int32_t>(i) == current ? livePriority : restPriority;
}

void ClickLogger::Reflect(TypeBuilder<ClickLogger>& t) {
  t.Field("message", &ClickLogger::message);
  t.Field("clicks", &ClickLogger::clicks);
  t.Method("LogClick", &ClickLogger::LogClick);
}

void ClickLogger::LogClick() {
  ++clicks;
  engine().log().Write("showcase: " + message);
}

void RegisterShowcaseTypes() {
  Register<CameraSwitcher>();
  Register<ClickLogger>();
}

}  // namespace gf::showcase
