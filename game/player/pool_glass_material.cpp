// The glass material swap, kept apart because it is the pool's only tie to particle rendering.
#include "engine/core/asset_library.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"
#include "engine/render/render_assets.h"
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
  std::string error;
  auto material = engine().assets().Load<engine::MaterialAsset>(glassMaterial, error);
  if (!material) {
    engine().log().Write("pool: glassMaterial '" + glassMaterial + "' is not applied: " + error);
    return;
  }
  const glm::vec4 c = material->material.color;
  particles->startColor = {c.r, c.g, c.b, c.a};
}

}  // namespace gf::game
