/*
 * Keeps the store's progress in the stored settings and answers questions about it by combining
 * them with the designer's gun list. The equipped gun and the pending preview are stored as list
 * positions, while unlock flags and percentages are stored under gun names. Reordering gunInfoList
 * therefore changes which gun a saved position means, but leaves unlock progress with its gun.
 */
#include "game/ui/store_manager.h"

#include "engine/core/singleton.h"
#include "game/flow/flow_services.h"
#include "game/ui/selectable_gun.h"
#include "game/ui/store_keys.h"

namespace gf::game {

engine::Ref<StoreManager> StoreManager::instance;

void StoreManager::Reflect(engine::TypeBuilder<StoreManager>& t) {
  t.Field("storeGunObjectParent", &StoreManager::storeGunObjectParent);
  t.Field("previewTargetBase", &StoreManager::previewTargetBase);
  t.Field("gunInfoList", &StoreManager::gunInfoList);
  t.Field("unlockParticle", &StoreManager::unlockParticle);
  t.Field("selectableGuns", &StoreManager::selectableGuns, engine::kHidden);
  t.Field("unlockIncreaseAmount", &StoreManager::unlockIncreaseAmount);
  t.Field("allGunsOpen", &StoreManager::allGunsOpen);
}

void StoreManager::OnCreate() {
  engine::ClaimInstance(instance, this);
}

int32_t StoreManager::GunToEquip() const {
  return ReadSetting(engine(), kGunToEquipKey, 0);
}

void StoreManager::SetGunToEquip(GunTypes gunType) {
  // A gun type that is not in the list is stored as 0, the starting gun, because GunIndex falls
  // back to it.
  WriteSetting(engine(), kGunToEquipKey, GunIndex(gunType));
}

int32_t StoreManager::GunToPreview() const {
  // The default is -1 because 0 is a valid position.
  return ReadSetting(engine(), kGunToPreviewKey, -1);
}

void StoreManager::SetGunToPreview(GunTypes gunType) {
  WriteSetting(engine(), kGunToPreviewKey, GunIndex(gunType));
}

void StoreManager::ResetGunToPreview() {
  WriteSetting(engine(), kGunToPreviewKey, -1);
}

bool StoreManager::IsGunUnlocked(GunTypes gunType) const {
  return ReadSetting(engine(), GunUnlockedKey(gunType), 0) == 1;
}

void StoreManager::UnlockGun(GunTypes gunType) {
  WriteSetting(engine(), GunUnlockedKey(gunType), 1);
}

void StoreManager::UnlockAllGuns() {
  for (GunTypes g : {GunTypes::ShotGun, GunTypes::HammerShot, GunTypes::Mp7, GunTypes::Deagle}) UnlockGun(g);
}

int32_t StoreManager::GunUnlockPercentage(GunTypes gunType) const {
  return ReadSetting(engine(), GunUnlockPercentageKey(gunType), 0);
}

void StoreManager::IncreaseGunUnlockPercentage(GunTypes gunType, int32_t increaseAmount) {
  // Adds to the stored value without a cap: 90 plus 25 is stored as 115. Reaching 100 does not set
  // the unlocked flag; UnlockGun does that separately.
  WriteSetting(engine(), GunUnlockPercentageKey(gunType), GunUnlockPercentage(gunType) + increaseAmount);
}

int32_t StoreManager::GunIndex(GunTypes gunType) const {
  for (size_t i = 0; i < gunInfoList.size(); ++i)
    if (gunInfoList[i].gunType == gunType) return static_cast<int32_t>(i);
  return 0;
}

GunTypes StoreManager::GunToUnlock() const {
  // Position 0 is the starting gun: never locked, never unlocked.
  for (size_t p = 1; p < gunInfoList.size(); ++p) {
    GunTypes g = gunInfoList[p].gunType;
    // Both tests matter: a gun at 100 whose flag is not set yet is passed over. With position 1
    // unlocked, 2 at 100 and 3 at 40, the gun at position 3 is returned.
    if (!IsGunUnlocked(g) && GunUnlockPercentage(g) < 100) return g;
  }
  return GunTypes::None;
}

engine::AssetRef<engine::Sprite> StoreManager::GunToUnlockUnlockedSprite(GunTypes gunType) const {
  // GunIndex returns 0 even for an empty list, so indexing without this check would read past its
  // end. In a filled list, an unmatched gun gets the first record's picture.
  if (gunInfoList.empty()) return {};
  return gunInfoList[GunIndex(gunType)].gunUnlockSprite;
}

engine::AssetRef<engine::Sprite> StoreManager::GunToUnlockLockedSprite(GunTypes gunType) const {
  if (gunInfoList.empty()) return {};
  return gunInfoList[GunIndex(gunType)].gunLockSprite;
}

}  // namespace gf::game
