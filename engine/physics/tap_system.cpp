#include "engine/physics/tap_system.h"

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"

namespace gf::engine {

void TapSystem::OnAfterRoutines(Engine& engine, float) {
  if (!engine.input().PrimaryWentDown()) return;
  PhysicsSystem* physics = PhysicsSystem::Of(engine);
  if (!physics) return;
  if (!screenRay_) {
    if (!warnedNoRay_)
      engine.log().Write("physics: taps need a screen ray; none was set, so presses tap nothing");
    warnedNoRay_ = true;
    return;
  }
  glm::vec3 origin, direction;
  if (!screenRay_(engine.input().pointerPosition(), origin, direction)) return;
  physics->Sync();
  const auto hit =
      physics->world().Raycast(origin, direction, maxDistance_, kAllLayers, /*hitTriggers=*/false);
  if (!hit) return;
  Collider* collider = physics->ColliderOf(hit->collider);
  if (!collider) return;

  // A handler may add, remove or destroy components: take the list first, and skip any that went.
  // The list is kept for the next press (no heap in play).
  std::vector<Ref<Component>>& receivers = receivers_;
  receivers.clear();
  for (const auto& component : collider->object().components()) receivers.emplace_back(component.get());
  for (const Ref<Component>& receiver : receivers)
    if (Component* component = receiver.get()) ComponentEvents::Tap(*component);
  receivers.clear();
}

}  // namespace gf::engine
