#include "engine/ui/canvas.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace gf::engine {

namespace {
struct LiveCanvases {
  std::vector<Canvas*> list;
};
}  // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("sortOrder", &Canvas::sortOrder);
  t.Field("worldSpace", &Canvas::worldSpace);
  t.Field("worldSize", &Canvas::worldSize);
  t.Field("pixelsPerUnit", &Canvas::pixelsPerUnit);
}

glm::vec2 Canvas::size() const {
  if (worldSpace) return worldSize;
  if (scene().hasEngine()) return glm::vec2(engine().screenSize());
  return {1080.f, 1920.f};
}

const std::vector<Canvas*>& Canvas::LiveIn(const Scene& scene) {
  return scene.Local<LiveCanvases>().list;
}

void Canvas::OnActivate() {
  scene().Local<LiveCanvases>().list.push_back(this);
}

void Canvas::OnDeactivate() {
  std::erase(scene().Local<LiveCanvases>().list, this);
}

}  // namespace gf::engine
