#pragma once
// The level's pool of bullets and short effects. Copies are made at start and handed out by kind;
// a copy is free while it is inactive in the scene and goes back simply by deactivating itself.
//
// Callers: GetPooledObject returns an already active copy (its enable step has run, so its own
// timers have started) left where it was last; place it yourself. Never destroy or return a copy.
// None means the pool had nothing to give: skip what you would have done with it.
#include <cstdint>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/render_assets.h"
#include "game/player/pooled_object_info.h"

namespace gf::game {

class ObjectPool : public engine::Component {
  GF_COMPONENT(ObjectPool)
 public:
  static engine::Ref<ObjectPool> instance;

  int32_t pooledAmount = 0;  // copies made at start for every entry without its own amountAtStart
  bool willGrow = false;     // a request finding no free copy makes one more
  engine::AssetRef<engine::MaterialAsset> glassMaterial;  // may be empty: the glass burst keeps its own
  // Lookups take the first matching entry; the first entry serves kinds that have none.
  std::vector<PooledObjectInfo> pooledObjectInfoList;

  engine::SceneObject* GetPooledObject(ObjectTypes objectType);
  const engine::AssetRef<engine::ObjectTemplate>* GetObjectPrefab(ObjectTypes targetObject) const;

  engine::SceneObject* pooledObjectsRoot() const { return pooledObjects.get(); }

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void FillEntry(PooledObjectInfo& entry, size_t entryIndex);
  void ApplyGlassMaterial(PooledObjectInfo& entry);
  engine::SceneObject* MakeCopy(const engine::AssetRef<engine::ObjectTemplate>& prefab,
                                PooledObjectInfo& entry);

  engine::Ref<engine::SceneObject> pooledObjects;
};

}  // namespace gf::game
