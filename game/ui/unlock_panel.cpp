// The unlock-progress panel after a won level: the next locked gun's percentage counts up by the
// store's amount and is stored; below 100 % the next level follows, at 100 % the gun is unlocked
// and the store scene opens to present it.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/flow/scene_system.h"
#include "game/ui/store_manager.h"
#include "game/ui/ui_manager.h"

namespace gf::game {

void UIManager::OpenUnlockGunUI() {
  StoreManager* store = StoreManager::instance.get();
  SceneSystem* scenes = SceneSystem::instance.get();
  gunToUnlock = store ? store->GunToUnlock() : GunTypes::None;
  if (gunToUnlock == GunTypes::None) {
    // Every gun is won: no panel, the next level at once.
    if (scenes) scenes->LoadNextLevel();
    return;
  }
  EnableUnlockItemParent();
  if (_gunImageLocked) _gunImageLocked->SetSprite(store->GunToUnlockLockedSprite(gunToUnlock));
  if (_gunImageUnLock) _gunImageUnLock->SetSprite(store->GunToUnlockUnlockedSprite(gunToUnlock));
  if (_gunImageUnLock) _gunImageUnLock->FitToSprite();
  if (_gunImageLocked) _gunImageLocked->FitToSprite();

  startPercentage = store->GunUnlockPercentage(gunToUnlock);
  ShowUnlockPercentage();
  // Only the display stops at 100; the stored value takes the whole amount.
  int32_t target = store->GunUnlockPercentage(gunToUnlock) + store->unlockIncreaseAmount;
  if (target > 99) target = 100;
  engine::TweenSystem::Of(engine())
      .IntTo(
          *this, [this] { return startPercentage; }, [this](int32_t v) { startPercentage = v; }, target,
          kCountUpSeconds)
      .Delay(kCountUpDelay)
      .WhenUpdated([this] { ShowUnlockPercentage(); })
      .WhenDone([this] { CountUpFinished(); });
}

void UIManager::ShowUnlockPercentage() {
  if (_gunImageUnLock) _gunImageUnLock->SetFillAmount(static_cast<float>(startPercentage) / 100.f);
  if (_unlockPercentageText) _unlockPercentageText->SetText(std::to_string(startPercentage) + " %");
}

void UIManager::CountUpFinished() {
  StoreManager* store = StoreManager::instance.get();
  if (!store) return;
  store->IncreaseGunUnlockPercentage(gunToUnlock, store->unlockIncreaseAmount);
  if (store->GunUnlockPercentage(gunToUnlock) < 100) {
    StartRoutine(WaitAndLoadNextLevel());
    return;
  }
  store->UnlockGun(gunToUnlock);
  store->SetGunToPreview(gunToUnlock);
  if (SceneSystem* scenes = SceneSystem::instance.get()) StartRoutine(scenes->LoadStoreSceneAsync());
}

engine::Routine UIManager::WaitAndLoadNextLevel() {
  co_await engine::Wait(kNextLevelWait);
  if (SceneSystem* scenes = SceneSystem::instance.get()) scenes->LoadNextLevel();
}

engine::Routine UIManager::DisableUnlockItemParent() {
  if (!_unlockItemParent || !_unlockItemParent->IsActiveInTree()) co_return;
  co_await engine::Wait(kUnlockPanelCloseWait);
  if (_unlockItemParent) _unlockItemParent->Activate(false);
}

}  // namespace gf::game
