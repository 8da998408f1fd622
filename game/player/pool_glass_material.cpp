// The glass material swap, kept apart because it is the pool's only tie to particle rendering.
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/player/object_pool.h"

namespace gf::game {

void ObjectPool::ApplyGlassMaterial(PooledObjectInfo& entry) {
  // Must happen on the template itself, before any copy exists, so every copy made from it later,
  // by growth too, shows it. Waits for a material on the particle system.
  if (glassMaterial.empty() || !entry.objectPrefab) return;
  engine().log().Write("pool: glassMaterial '" + glassMaterial +
                       "' is not applied: particle systems have no renderer material yet");
}

}  // namespace gf::game
