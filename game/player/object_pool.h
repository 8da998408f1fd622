#pragma once
// The level's pool of bullets and short effects. Copies are made at start and handed out by kind;
// a copy is free while it is inactive in the scene and goes back simply by deactivating itself.
//
// Callers: GetPooledObject returns an already active copy (its enable step has run, so its own
// timers have started) left where it was last; place it yourself. Never destroy or return a copy.
// None means the pool had nothing to give: skip what you would have done with it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/asset_ref.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/render_assets.h"
#include "game/player/free_copy_index.h"
#include "game/player/pooled_object_info.h"

namespace gf::game {

// A request hands out the first free copy in list order, as a scan from the start would, but finds
// it without the scan: the pool watches its copies go inactive and keeps an index of them, so a
// request costs the same with thousands of copies out as with a few.
class ObjectPool : public engine::Component, private engine::ActivityWatcher {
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

  // Gives every copy's own particle system room for a material path of `chars` characters, now
  // and in copies made later: a breaking piece tints its burst with its own material in play
  // (DestructibleUnit), and the path's copy then fits in room made at load.
  void MakeMaterialPathRoom(size_t chars);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void FillEntry(PooledObjectInfo& entry, size_t entryIndex);
  // Room for every bullet copy's hit at once (Bullet::MakeRoomForHits).
  void MakeRoomForBulletHits();
  void ApplyGlassMaterial(PooledObjectInfo& entry);
  engine::SceneObject* MakeCopy(const engine::AssetRef<engine::ObjectTemplate>& prefab,
                                PooledObjectInfo& entry);
  // The entry's index, brought up to its list first (copies appended by someone else are indexed
  // from what they are now).
  FreeCopyIndex& IndexOf(size_t entryIndex);
  void OnWentInactive(engine::SceneObject& copy, uint64_t tag) override;

  engine::Ref<engine::SceneObject> pooledObjects;
  std::vector<FreeCopyIndex> freeCopies_;  // one per entry of pooledObjectInfoList
  size_t materialPathRoom_ = 0;
};

}  // namespace gf::game
