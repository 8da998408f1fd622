// The glass material swap, kept apart because it is the pool's only tie to the particle module.
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/player/object_pool.h"

namespace gf::game {

void ObjectPool::ApplyGlassMaterial(PooledObjectInfo& entry) {
  // Swapped on the template itself, before any copy exists, so every copy made from it later,
  // by growth too, shows it.
#if GF_HAVE_FX
  if (!glassMaterial || !entry.objectPrefab) return;
  if (auto* particles = entry.objectPrefab->root().GetComponent<engine::ParticleSystem>())
    particles->material = glassMaterial;
#else
  if (glassMaterial.empty() || !entry.objectPrefab) return;
  engine().log().Write("pool: glassMaterial is set but this build has no particle module; ignored");
#endif
}

}  // namespace gf::game
