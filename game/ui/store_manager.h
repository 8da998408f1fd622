#pragma once
// The gun store's records: the designer's gun list and the stored equipped gun, preview and unlock
// progress. One per level scene and in the store scene; every query reads or writes the stored
// settings at once, without caching.
//
// In the store scene it also runs the store (store_scene.cpp): each gun on its slot, unlocked or
// locked, the presentation of a newly unlocked gun, and the equipping of tapped guns.
// storeGunObjectParent holds one slot per gun position; slot child 0 is the gun's model (with its
// SelectableGun), child 1 its locked look, which also marks where the model rests.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/data/object_template.h"
#include "game/shared/gun_types.h"
#include "game/ui/gun_info.h"

namespace gf::game {

class SelectableGun;

class StoreManager : public engine::Component {
  GF_COMPONENT(StoreManager)
 public:
  static engine::Ref<StoreManager> instance;

  std::vector<GunInfo> gunInfoList;  // store order: a gun's index is its position
  int32_t unlockIncreaseAmount = 0;  // percentage points added per won level
  // Store scene: the effect made at a presentation (may be unset), and the guns found at set-up.
  engine::AssetRef<engine::ObjectTemplate> unlockParticle;
  std::vector<engine::Ref<SelectableGun>> selectableGuns;

  static constexpr float kOpenWait = 1.f;        // curtains open before the guns can be tapped
  static constexpr float kPreviewDrop = 6.f;     // local units below the presentation spot
  static constexpr float kRiseDelay = 1.f;       // seconds
  static constexpr float kRiseSeconds = 2.f;     // two full turns meanwhile
  static constexpr float kGlideSeconds = 1.f;    // to the resting place
  static constexpr float kParticleDelay = 1.5f;  // seconds after the presentation starts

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
  // None when the list is empty.
  engine::AssetRef<engine::Sprite> GunToUnlockUnlockedSprite(GunTypes gunType) const;
  engine::AssetRef<engine::Sprite> GunToUnlockLockedSprite(GunTypes gunType) const;

  // Used by the store scene.
  bool IsGunUnlocked(GunTypes gunType) const;
  void UnlockAllGuns();
  // Position of the first record of the gun; 0 when none matches.
  int32_t GunIndex(GunTypes gunType) const;

  // Store scene: equips the tapped gun and moves the highlight to it.
  void SelectGun(SelectableGun& selectedGun);
  engine::SceneObject* slotParent() const { return storeGunObjectParent.get(); }
  engine::SceneObject* presentationSpot() const { return previewTargetBase.get(); }

 protected:
  void OnCreate() override;
  void OnStart() override;  // the store scene's opening; nothing in other scenes

 private:
  engine::Ref<engine::SceneObject> storeGunObjectParent;  // store scene: one slot per gun
  engine::Ref<engine::SceneObject> previewTargetBase;     // store scene: where a new gun is shown
  bool allGunsOpen = false;                               // store scene: unlock every gun on entry

  void StoreStartSetup();
  void SelectableGunSwitcher(bool target);
  void ShowEquipedGun();
  void PreviewGun(int32_t previewGunIndex);
  engine::Routine WaitAndOpenStore();
  engine::Routine ExecuteUnlockParticle();
  // Slot p's child (0 the model, 1 the locked look), or none when the scene lacks it.
  engine::SceneObject* SlotChild(size_t p, size_t child) const;
};

}  // namespace gf::game
