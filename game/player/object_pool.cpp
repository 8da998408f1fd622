#include "game/player/object_pool.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/singleton.h"
#include "engine/data/object_copy.h"
#include "engine/fx/particle_system.h"
#include "game/player/bullet.h"

namespace gf::game {

engine::Ref<ObjectPool> ObjectPool::instance;

void PooledObjectInfo::Reflect(engine::RecordBuilder<PooledObjectInfo>& t) {
  t.Field("objectType", &PooledObjectInfo::objectType);
  t.Field("objectPrefab", &PooledObjectInfo::objectPrefab);
  t.Field("amountAtStart", &PooledObjectInfo::amountAtStart);
  t.Field("parentObject", &PooledObjectInfo::parentObject, engine::kHidden);
  t.Field("pooledList", &PooledObjectInfo::pooledList, engine::kHidden);
}

void ObjectPool::Reflect(engine::TypeBuilder<ObjectPool>& t) {
  t.Field("pooledAmount", &ObjectPool::pooledAmount);
  t.Field("willGrow", &ObjectPool::willGrow);
  t.Field("glassMaterial", &ObjectPool::glassMaterial);
  t.Field("pooledObjectInfoList", &ObjectPool::pooledObjectInfoList);
  t.Field("pooledObjects", &ObjectPool::pooledObjects, engine::kHidden);
}

void ObjectPool::OnCreate() {
  // Every pool makes its root, also a second one in the scene; only the first becomes instance.
  pooledObjects = scene().CreateObject("PooledObjects");
  engine::ClaimInstance(instance, this);
}

void ObjectPool::OnStart() {
  for (size_t i = 0; i < pooledObjectInfoList.size(); ++i) FillEntry(pooledObjectInfoList[i], i);
  MakeRoomForBulletHits();
}

void ObjectPool::MakeRoomForBulletHits() {
  size_t bullets = 0;
  Bullet* any = nullptr;
  for (const PooledObjectInfo& entry : pooledObjectInfoList)
    for (const engine::Ref<engine::SceneObject>& copy : entry.pooledList)
      if (Bullet* bullet = copy ? copy->Find<Bullet>() : nullptr) {
        ++bullets;
        any = bullet;
      }
  if (any) any->MakeRoomForHits(bullets);
}

void ObjectPool::OnDestroy() {
  for (PooledObjectInfo& entry : pooledObjectInfoList)
    for (const engine::Ref<engine::SceneObject>& copy : entry.pooledList)
      if (engine::SceneObject* object = copy.get()) object->WatchActivity(nullptr);
}

namespace {
void MakeMaterialPathRoomIn(engine::SceneObject& copy, size_t chars) {
  if (auto* effect = copy.Find<engine::ParticleSystem>()) effect->material.path.reserve(chars);
}

uint64_t CopyTag(size_t entryIndex, size_t copyIndex) {
  return (static_cast<uint64_t>(entryIndex) << 32) | static_cast<uint32_t>(copyIndex);
}
}  // namespace

FreeCopyIndex& ObjectPool::IndexOf(size_t entryIndex) {
  if (freeCopies_.size() < pooledObjectInfoList.size()) freeCopies_.resize(pooledObjectInfoList.size());
  FreeCopyIndex& index = freeCopies_[entryIndex];
  const std::vector<engine::Ref<engine::SceneObject>>& list = pooledObjectInfoList[entryIndex].pooledList;
  size_t known = index.size();
  if (list.size() < known) {
    index = FreeCopyIndex{};  // copies were taken off the list: index it again
    known = 0;
  }
  if (known == list.size()) return index;
  index.Resize(list.size());
  for (size_t i = known; i < list.size(); ++i) {
    engine::SceneObject* copy = list[i].get();
    if (!copy) continue;
    copy->WatchActivity(this, CopyTag(entryIndex, i));
    if (!copy->IsActiveInTree()) index.MarkFree(i);
  }
  return index;
}

void ObjectPool::OnWentInactive(engine::SceneObject&, uint64_t tag) {
  const size_t entryIndex = static_cast<size_t>(tag >> 32);
  if (entryIndex < freeCopies_.size()) freeCopies_[entryIndex].MarkFree(static_cast<uint32_t>(tag));
}

void ObjectPool::FillEntry(PooledObjectInfo& entry, size_t entryIndex) {
  const char* parentName = PoolParentName(entry.objectType);
  if (!parentName) {
    // A kind without a parent name cannot be served; its entry stays empty.
    engine().log().Write("pool: entry " + std::to_string(entryIndex) + " has kind " +
                         std::to_string(static_cast<int>(entry.objectType)) +
                         ", which is not a pooled kind; skipped");
    return;
  }
  if (entry.objectType == ObjectTypes::GlassParticle) ApplyGlassMaterial(entry);
  engine::SceneObject* parent = scene().CreateObject(parentName);
  parent->transform().SetParent(&pooledObjects->transform());
  entry.parentObject = parent;
  if (!entry.objectPrefab) {
    engine().log().Write("pool: entry " + std::to_string(entryIndex) + " (" + parentName +
                         ") has no template");
    return;
  }
  const int32_t amount = entry.amountAtStart >= 0 ? entry.amountAtStart : pooledAmount;
  entry.pooledList.reserve(static_cast<size_t>(std::max(amount, 0)));
  for (int32_t i = 0; i < amount; ++i) {
    engine::SceneObject* copy = MakeCopy(entry.objectPrefab, entry);
    if (copy) copy->Activate(false);
  }
}

engine::SceneObject* ObjectPool::MakeCopy(const engine::AssetRef<engine::ObjectTemplate>& prefab,
                                          PooledObjectInfo& entry) {
  engine::SceneObject* parent = entry.parentObject.get();
  engine::SceneObject* copy = engine::CopyObject(prefab->root(), scene(), parent);
  if (!copy) return nullptr;
  entry.pooledList.push_back(copy);
  if (materialPathRoom_ > 0) MakeMaterialPathRoomIn(*copy, materialPathRoom_);
  const size_t entryIndex = static_cast<size_t>(&entry - pooledObjectInfoList.data());
  IndexOf(entryIndex);  // watched from now on (and free at once if it came out inactive)
  return copy;
}

void ObjectPool::MakeMaterialPathRoom(size_t chars) {
  if (chars <= materialPathRoom_) return;
  materialPathRoom_ = chars;
  for (PooledObjectInfo& entry : pooledObjectInfoList)
    for (const engine::Ref<engine::SceneObject>& copy : entry.pooledList)
      if (engine::SceneObject* object = copy.get()) MakeMaterialPathRoomIn(*object, chars);
}

engine::SceneObject* ObjectPool::GetPooledObject(ObjectTypes objectType) {
  if (pooledObjectInfoList.empty()) return nullptr;
  size_t chosenIndex = 0;
  for (size_t i = 0; i < pooledObjectInfoList.size(); ++i)
    if (pooledObjectInfoList[i].objectType == objectType) {
      chosenIndex = i;
      break;
    }
  PooledObjectInfo* chosen = &pooledObjectInfoList[chosenIndex];
  // The first copy in list order that is free. A marked copy may have been switched on by someone
  // else or destroyed since: it is dropped from the index and comes back when it goes inactive.
  FreeCopyIndex& index = IndexOf(chosenIndex);
  for (size_t i = index.First(); i != FreeCopyIndex::kNone; i = index.First()) {
    index.MarkTaken(i);
    engine::SceneObject* object = chosen->pooledList[i].get();
    if (object && !object->IsActiveInTree()) {
      object->Activate(true);
      return object;
    }
  }
  if (!willGrow) return nullptr;
  // The requested kind's own template: a kind without an entry borrows but never grows the first.
  const engine::AssetRef<engine::ObjectTemplate>* prefab = GetObjectPrefab(objectType);
  if (!prefab || !*prefab) return nullptr;
  // Templates are authored active, so the copy comes out active and in use.
  engine::SceneObject* copy = MakeCopy(*prefab, *chosen);
  // Room for one bullet more hitting with the rest (counted beside those in flight now, so a
  // little more than needed; growth is rare, and the copy itself came from the heap anyway).
  if (copy && copy->Find<Bullet>()) MakeRoomForBulletHits();
  return copy;
}

const engine::AssetRef<engine::ObjectTemplate>* ObjectPool::GetObjectPrefab(ObjectTypes targetObject) const {
  for (const PooledObjectInfo& entry : pooledObjectInfoList)
    if (entry.objectType == targetObject) return &entry.objectPrefab;
  return nullptr;
}

}  // namespace gf::game
