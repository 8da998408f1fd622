// The gun's set-up from the equipped gun's settings, and its switch-off at the level's end.
#include "game/player/player_gun.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/flow/event_manager.h"
#include "game/ui/store_manager.h"

namespace gf::game {

// Turns one stored position into a ready gun. OnCreate finds the model and muzzle holders; OnStart
// then settles gunIndex, looks up the settings at that position, copies them into the fields the
// firing code reads, and shows the matching model. Each start step uses what an earlier one left
// in gunIndex or gunSettings, so their order matters. While active, the gun listens for the win
// and lose events, and either one switches its object off.
void PlayerGun::Reflect(engine::TypeBuilder<PlayerGun>& t) {
  t.Field("gunSettingsList", &PlayerGun::gunSettingsList);
  t.Field("gunSettings", &PlayerGun::gunSettings, engine::kHidden);
  t.Field("gunType", &PlayerGun::gunType);
  t.Field("bulletType", &PlayerGun::bulletType);
  t.Field("gunMuzzleParent", &PlayerGun::gunMuzzleParent, engine::kHidden);
  t.Field("gunMuzzle", &PlayerGun::gunMuzzle, engine::kHidden);
  t.Field("recoilTargetRotation", &PlayerGun::recoilTargetRotation, engine::kHidden);
  t.Field("recoilAngle", &PlayerGun::recoilAngle);
  t.Field("hitDamage", &PlayerGun::hitDamage);
  t.Field("bulletSpeed", &PlayerGun::bulletSpeed);
  t.Field("fireRate", &PlayerGun::fireRate);
  t.Field("bulletCapacite", &PlayerGun::bulletCapacite);
  t.Field("currentBulletCount", &PlayerGun::currentBulletCount, engine::kHidden);
  t.Field("calculatedSpread", &PlayerGun::calculatedSpread, engine::kHidden);
  t.Field("shootDirecton", &PlayerGun::shootDirecton, engine::kHidden);
  t.Field("spread", &PlayerGun::spread);
  t.Field("spreadStateCount", &PlayerGun::spreadStateCount);
  t.Field("isFirstBullet", &PlayerGun::isFirstBullet, engine::kHidden);
  t.Field("_modelParent", &PlayerGun::_modelParent, engine::kHidden);
  t.Field("stateChangeIndex", &PlayerGun::stateChangeIndex, engine::kHidden);
  t.Field("isRecoiling", &PlayerGun::isRecoiling, engine::kHidden);
  t.Field("gunIndex", &PlayerGun::gunIndex, engine::kHidden);
  t.Field("bulletFollowCamTarget", &PlayerGun::bulletFollowCamTarget);
  t.Field("followBullet", &PlayerGun::followBullet, engine::kHidden);
  t.Field("cameraManagerObject", &PlayerGun::cameraManagerObject, engine::kHidden);
  t.Method("MouseButtonUpBehaviour", &PlayerGun::MouseButtonUpBehaviour);
  t.Method("MouseButtonDownBehaviour", &PlayerGun::MouseButtonDownBehaviour);
  t.Method("MouseButtonBehaviour", &PlayerGun::MouseButtonBehaviour);
  t.Method("ShootSequence", &PlayerGun::ShootSequence);
  t.Method("CollectBullets", &PlayerGun::CollectBullets);
}

void PlayerGun::OnCreate() {
  ReferenceSetter();
}

void PlayerGun::ReferenceSetter() {
  // Both holders are found by position, not by name: a child inserted ahead of them would make
  // every later model and muzzle lookup read the wrong object.
  _modelParent = ChildObject(&object(), 0);
  gunMuzzleParent = ChildObject(&object(), 1);
  isRecoiling = false;
}

void PlayerGun::OnActivate() {
  // OnDeactivate rebuilds the same object-and-method pairs to remove them, so a subscription added
  // here needs its match there.
  EventManager::OnWin.Subscribe(GameStateHandler::Of(this, &PlayerGun::DisableGun));
  EventManager::OnLose.Subscribe(GameStateHandler::Of(this, &PlayerGun::DisableGun));
}

void PlayerGun::OnDeactivate() {
  EventManager::OnWin.Unsubscribe(GameStateHandler::Of(this, &PlayerGun::DisableGun));
  EventManager::OnLose.Unsubscribe(GameStateHandler::Of(this, &PlayerGun::DisableGun));
}

void PlayerGun::OnStart() {
  SetGunIndex();
  DefineGunSettingsObject();
  SetGunValues();
  OpenGunModel();
}

void PlayerGun::SetGunIndex() {
  StoreManager* store = StoreManager::instance.get();
  // With no store the position reads as 0, the starting gun, and nothing is logged.
  const int32_t stored = store ? store->GunToEquip() : 0;
  // One stored position picks four things: the store record, the settings, the model and the
  // muzzle. A position that fits none of our lists (the lists shrank after it was stored) is read
  // as the starting gun rather than used as an index.
  const auto fits = [stored](size_t count) { return stored >= 0 && static_cast<size_t>(stored) < count; };
  // A missing holder counts as zero children, so no position fits and the index falls back to 0.
  const size_t models = _modelParent ? _modelParent->transform().ChildCount() : 0;
  const size_t muzzles = gunMuzzleParent ? gunMuzzleParent->transform().ChildCount() : 0;
  // The position must fit all three lists. With 4 settings, 4 models and 3 muzzles, a stored 3
  // fails on the muzzles and becomes 0, not a gun with no muzzle.
  if (fits(gunSettingsList.size()) && fits(models) && fits(muzzles)) {
    gunIndex = stored;
    return;
  }
  gunIndex = 0;
  if (stored != 0)
    engine().log().Write("player: stored GunToEquip " + std::to_string(stored) +
                         " is outside the gun lists (" + std::to_string(gunSettingsList.size()) +
                         " settings, " + std::to_string(models) + " models, " + std::to_string(muzzles) +
                         " muzzles); using position 0");
}

void PlayerGun::DefineGunSettingsObject() {
  // The bound is tested again because the fallback 0 is itself out of range when the list is
  // empty.
  gunSettings = static_cast<size_t>(gunIndex) < gunSettingsList.size() ? gunSettingsList[gunIndex]
                                                                       : engine::AssetRef<GunSettings>{};
  if (!gunSettings)
    engine().log().Write("player: the gun has no settings at position " + std::to_string(gunIndex));
}

void PlayerGun::SetGunValues() {
  if (!gunSettings) {
    // The remaining fields keep their earlier values, and OnStart still goes on to show the model.
    gunType = GunTypes::None;  // fires nothing
    return;
  }
  const GunSettings& s = *gunSettings.get();
  gunType = s.gunType;
  bulletType = s.bulletType;
  recoilAngle = s.recoilAngle;
  // Shoot reads this copy for each bullet, so SetHitDamage affects later shots without touching
  // the settings asset.
  hitDamage = s.hitDamage;
  bulletSpeed = s.bulletSpeed;
  fireRate = s.fireRate;
  bulletCapacite = s.bulletCapacite;
  spread = s.spread;
  spreadStateCount = s.spreadStateCount;
  // A volley widens its spread at most once a state and once a bullet (FillSpreadStateIndices): a
  // true bound.
  stateChangeIndex.reserve(static_cast<size_t>(std::max(std::min(spreadStateCount, bulletCapacite), 1)));
}

void PlayerGun::OpenGunModel() {
  // Only the chosen model is switched on and none is switched off, so the others have to start
  // inactive.
  if (engine::SceneObject* model = ChildObject(_modelParent.get(), gunIndex)) model->Activate(true);
  gunMuzzle = ChildObject(gunMuzzleParent.get(), gunIndex);
}

// The state argument goes unused because a win and a loss stop the gun alike.
void PlayerGun::DisableGun(GameStates) {
  // Deactivating ends a running burst and, through the disable step, both subscriptions.
  if (!isDestroyed()) object().Activate(false);
}

}  // namespace gf::game
