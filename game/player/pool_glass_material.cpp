// The glass material swap, kept apart because it is the pool's only tie to particle rendering.
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"
#include "game/player/material_color.h"
#include "game/player/object_pool.h"

namespace gf::game {

void ObjectPool::ApplyGlassMaterial(PooledObjectInfo& entry) {
  // Must happen on the template itself, before any copy exists, so every copy made from it later,
  // by growth too, shows it. Particle systems carry a start colour rather than a renderer material,
  // so the material's colour becomes the glass burst's start colour.
  if (glassMaterial.empty() || !entry.objectPrefab) return;
  auto* particles = entry.objectPrefab->root().GetComponent<engine::ParticleSystem>();
  if (!particles) {
    engine().log().Write("pool: glass template '" + entry.objectPrefab.path +
                         "' has no particle system to take glassMaterial");
    return;
  }
  engine::Color color;
  std::string error;
  if (!ReadMaterialColor(engine().assets().Resolve(glassMaterial), color, error)) {
    engine().log().Write("pool: glassMaterial '" + glassMaterial + "' is not applied: " + error);
    return;
  }
  particles->startColor = color;
}

}  // namespace gf::game
