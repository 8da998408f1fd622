// The glass material swap, kept apart because it is the pool's only tie to particle rendering.
#include "engine/core/asset_library.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/fx/particle_system.h"
#include "engine/render/render_assets.h"
#include "game/player/object_pool.h"

namespace gf::game {

void ObjectPool::ApplyGlassMaterial(PooledObjectInfo& entry) {
  // On the template itself, before any copy exists, so every copy made from it later, by growth
  // too, shows it.
  if (!glassMaterial || !entry.objectPrefab) return;
  auto* particles = entry.objectPrefab->root().Find<engine::ParticleSystem>();
  if (!particles) {
    engine().log().Write("pool: glass template '" + entry.objectPrefab.path +
                         "' has no particle system to take glassMaterial");
    return;
  }
  particles->material = glassMaterial;
}

}  // namespace gf::game
