#pragma once
// One entry of the object pool: a kind, its template, and the copies made of it.
#include <cstdint>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/data/object_template.h"
#include "game/player/object_types.h"

namespace gf::engine {
class SceneObject;
}

namespace gf::game {

struct PooledObjectInfo {
  GF_RECORD(PooledObjectInfo)

  ObjectTypes objectType = ObjectTypes::None;
  engine::AssetRef<engine::ObjectTemplate> objectPrefab;
  // Copies made at start for this entry; below 0 (the default) takes the pool's pooledAmount.
  // A level sets it where one kind needs far more copies than the others (its player bullets),
  // so that the pool is made whole at load instead of growing in play.
  int32_t amountAtStart = -1;
  engine::Ref<engine::SceneObject> parentObject;             // made at start
  std::vector<engine::Ref<engine::SceneObject>> pooledList;  // every copy, in creation order; only grows
};

}  // namespace gf::game
