// The store scene: every gun on its slot, unlocked or locked; the presentation of a gun that was
// just unlocked (it rises turning twice from below the spot, an effect bursts, it glides to its
// slot and is equipped); taps on unlocked guns equip them; then the continue button.
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/data/object_copy.h"
#include "engine/tween/tween_system.h"
#include "game/flow/scene_system.h"
#include "game/ui/selectable_gun.h"
#include "game/ui/store_manager.h"
#include "game/ui/ui_manager.h"

namespace gf::game {

void StoreManager::OnStart() {
  SceneSystem* scenes = SceneSystem::instance.get();
  if (!scenes || scenes->sceneType != SceneTypes::Store) return;
  if (UIManager* ui = UIManager::instance.get()) ui->OpenCurtains();
  StoreStartSetup();
  StartRoutine(WaitAndOpenStore());
  // After the set-up: this visit still shows the stored locks, later visits every gun.
  if (allGunsOpen) UnlockAllGuns();
}

engine::SceneObject* StoreManager::SlotChild(size_t p, size_t child) const {
  if (!storeGunObjectParent) return nullptr;
  engine::Transform* slot = storeGunObjectParent->transform().Child(p);
  engine::Transform* c = slot ? slot->Child(child) : nullptr;
  return c ? &c->object() : nullptr;
}

void StoreManager::StoreStartSetup() {
  // Slot 0 is the starting gun and keeps its authored state.
  for (size_t p = 1; p < gunInfoList.size(); ++p) {
    const bool unlocked = IsGunUnlocked(gunInfoList[p].gunType);
    engine::SceneObject* model = SlotChild(p, 0);
    engine::SceneObject* locked = SlotChild(p, 1);
    if (!model || !locked) {
      engine().log().Write("store: gun slot " + std::to_string(p) + " needs a model and a locked look");
      continue;
    }
    model->Activate(unlocked);
    locked->Activate(!unlocked);
  }
  // Only guns on active objects are found: the hidden locked ones are left out.
  for (SelectableGun* gun : scene().FindComponents<SelectableGun>()) selectableGuns.push_back(gun);
}

engine::Routine StoreManager::WaitAndOpenStore() {
  int32_t p = GunToPreview();
  if (p != -1 &&
      (p < 0 || static_cast<size_t>(p) >= gunInfoList.size() || !SlotChild(p, 0) || !SlotChild(p, 1))) {
    // A stored position the store cannot show (the gun list shrank): open as if none were pending.
    engine().log().Write("store: no gun slot " + std::to_string(p) +
                         " to present; the store opens without it");
    ResetGunToPreview();
    p = -1;
  }
  if (p != -1) {
    // The presentation finishes the opening itself, at 4 s.
    SelectableGunSwitcher(false);
    PreviewGun(p);
    co_await engine::Wait(kOpenWait);
    co_return;
  }
  co_await engine::Wait(kOpenWait);
  SelectableGunSwitcher(true);
  ShowEquipedGun();
  if (UIManager* ui = UIManager::instance.get()) ui->EnableContinueButton();
}

void StoreManager::PreviewGun(int32_t previewGunIndex) {
  // The presented gun is equipped before it moves.
  SetGunToEquip(gunInfoList[previewGunIndex].gunType);
  engine::SceneObject* moving = SlotChild(previewGunIndex, 0);
  engine::SceneObject* restingPlace = SlotChild(previewGunIndex, 1);
  if (!previewTargetBase) {
    engine().log().Write("store: no presentation spot (previewTargetBase); the gun stays on its slot");
    return;
  }
  engine::Transform& gun = moving->transform();
  gun.SetParent(&previewTargetBase->transform(), true);
  gun.SetLocalPosition({0.f, -kPreviewDrop, 0.f});
  StartRoutine(ExecuteUnlockParticle());

  engine::TweenSystem& tweens = engine::TweenSystem::Of(engine());
  const float y = gun.localEulerDegrees().y;
  tweens.MoveLocalTo(gun, {0.f, 0.f, 0.f}, kRiseSeconds).Delay(kRiseDelay);
  engine::Ref<engine::SceneObject> rest = restingPlace;
  tweens.RotateLocalTo(gun, {0.f, y + 720.f, 0.f}, kRiseSeconds, engine::RotationMode::BeyondFull360)
      .Delay(kRiseDelay)
      .Easing(engine::Ease::Linear)
      .WhenDone([this, &tweens, &gun, rest] {
        engine::SceneObject* place = rest.get();
        if (!place) return;
        tweens.MoveTo(gun, place->transform().position(), kGlideSeconds).Easing(engine::Ease::Linear);
        tweens.RotateTo(gun, place->transform().eulerDegrees(), kGlideSeconds)
            .Easing(engine::Ease::Linear)
            .WhenDone([this] {
              ShowEquipedGun();
              SelectableGunSwitcher(true);
              ResetGunToPreview();
              if (UIManager* ui = UIManager::instance.get()) ui->EnableContinueButton();
            });
      });
}

engine::Routine StoreManager::ExecuteUnlockParticle() {
  co_await engine::Wait(kParticleDelay);
  // The effect is left to play out; nothing removes it.
  if (unlockParticle && previewTargetBase)
    engine::CopyTemplate(*unlockParticle.get(), scene(), nullptr, previewTargetBase->transform().position(),
                         glm::quat(1.f, 0.f, 0.f, 0.f));
}

void StoreManager::SelectableGunSwitcher(bool target) {
  for (const auto& gun : selectableGuns)
    if (gun) gun->ColliderSwitch(target);
}

void StoreManager::ShowEquipedGun() {
  const int32_t equipped = GunToEquip();
  if (equipped < 0 || static_cast<size_t>(equipped) >= gunInfoList.size()) return;
  const GunTypes t = gunInfoList[equipped].gunType;
  for (const auto& gun : selectableGuns)
    if (gun && gun->gunType == t) {
      gun->GunOutlineSwitch(true);
      return;
    }
}

void StoreManager::SelectGun(SelectableGun& selectedGun) {
  SetGunToEquip(selectedGun.gunType);
  selectedGun.GunOutlineSwitch(true);
  for (const auto& gun : selectableGuns)
    if (gun && gun->gunType != selectedGun.gunType) gun->GunOutlineSwitch(false);
}

}  // namespace gf::game
