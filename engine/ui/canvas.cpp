#include "engine/ui/canvas.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace gf::engine {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("sortOrder", &Canvas::sortOrder);
}

glm::vec2 Canvas::size() const {
  if (scene().hasEngine()) return glm::vec2(engine().screenSize());
  return {1080.f, 1920.f};
}

}  // namespace gf::engine
