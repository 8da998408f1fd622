#pragma once
// One entry of the object pool: a kind, its template, and the copies made of it.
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
  engine::Ref<engine::SceneObject> parentObject;             // made at start
  std::vector<engine::Ref<engine::SceneObject>> pooledList;  // every copy, in creation order; only grows
};

}  // namespace gf::game
