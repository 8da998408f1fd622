#pragma once
// One gun of the store's list. Its index in StoreManager::gunInfoList is the gun's position, which
// also indexes the player gun's settings, models and muzzles.
#include <cstdint>

#include "engine/core/asset_ref.h"
#include "engine/core/ref.h"
#include "engine/core/reflection.h"
#include "engine/ui/sprite.h"
#include "game/shared/gun_types.h"

namespace gf::engine {
class SceneObject;
}

namespace gf::game {

struct GunInfo {
  GF_RECORD(GunInfo)

  GunTypes gunType = GunTypes::None;
  // The unlock panel lays the unlocked picture, filled by percentage, over the locked one.
  engine::AssetRef<engine::Sprite> gunUnlockSprite;
  engine::AssetRef<engine::Sprite> gunLockSprite;
  engine::Ref<engine::SceneObject> gunModel;  // designer data, read by no operation
  int32_t currentPercentage = 0;              // designer data; the live value is stored
};

}  // namespace gf::game
