/*
 * Gives a UI tree its layout size and keeps the canvas in the live list only while it is active.
 */
#include "engine/ui/canvas.h"

#include "engine/core/engine.h"
#include "engine/core/live_components.h"

namespace gf::engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("sortOrder", &Canvas::sortOrder);
  t.Field("worldSpace", &Canvas::worldSpace);
  t.Field("worldSize", &Canvas::worldSize);
  t.Field("pixelsPerUnit", &Canvas::pixelsPerUnit);
}

glm::vec2 Canvas::size() const {
  if (worldSpace) return worldSize;
  // A scene with no engine has no screen to ask, so layout falls back to a fixed portrait size.
  if (scene().hasEngine()) return glm::vec2(engine().screenSize());
  return {1080.f, 1920.f};
}

void Canvas::OnActivate() {
  JoinLiveComponents(*this);
}

void Canvas::OnDeactivate() {
  LeaveLiveComponents(*this);
}

}  // namespace gf::engine
