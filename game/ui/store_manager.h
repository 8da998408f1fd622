#pragma once
// The gun store's records: the designer's gun list and the stored equipped gun, preview and unlock
// progress. One per level scene and in the store scene; every query reads or writes the stored
// settings at once, without caching. The store scene's own behaviour is built on top of this.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/shared/gun_types.h"
#include "game/ui/gun_info.h"

namespace gf::game {

class StoreManager : public engine::Component {
  GF_COMPONENT(StoreManager)
 public:
  static engine::Ref<StoreManager> instance;

  std::vector<GunInfo> gunInfoList;  // store order: a gun's index is its position
  int32_t unlockIncreaseAmount = 0;  // percentage points added per won level

  int32_t GunToEquip() const;  // stored position, 0 when absent
  void SetGunToEquip(GunTypes gunType);
  int32_t GunToPreview() const;  // stored position, -1 when none is pending
  void SetGunToPreview(GunTypes gunType);
  void ResetGunToPreview();
  void UnlockGun(GunTypes gunType);
  int32_t GunUnlockPercentage(GunTypes gunType) const;  // not bounded above
  void IncreaseGunUnlockPercentage(GunTypes gunType, int32_t increaseAmount);
  // The first gun from position 1 on that is neither unlocked nor at 100 % or more; None if none.
  GunTypes GunToUnlock() const;
  const std::string& GunToUnlockUnlockedSprite(GunTypes gunType) const;
  const std::string& GunToUnlockLockedSprite(GunTypes gunType) const;

  // Used by the store scene.
  bool IsGunUnlocked(GunTypes gunType) const;
  void UnlockAllGuns();
  // Position of the first record of the gun; 0 when none matches.
  int32_t GunIndex(GunTypes gunType) const;

 protected:
  void OnCreate() override;

 private:
  engine::Ref<engine::SceneObject> storeGunObjectParent;  // store scene: one slot per gun
  engine::Ref<engine::SceneObject> previewTargetBase;     // store scene: where a new gun is shown
  bool allGunsOpen = false;                               // store scene: unlock every gun on entry
};

}  // namespace gf::game
