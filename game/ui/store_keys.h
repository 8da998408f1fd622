#pragma once
// The stored-settings keys of the gun store. Case-sensitive, letter for letter.
#include <string>

#include "game/shared/gun_types.h"

namespace gf::game {

inline constexpr const char* kGunToEquipKey = "GunToEquip";
inline constexpr const char* kGunToPreviewKey = "gunToPreview";

// "ShotGunisUnlocked", "Mp7isUnlocked", ...
inline std::string GunUnlockedKey(GunTypes gunType) {
  return std::string(GunTypeName(gunType)) + "isUnlocked";
}
// "ShotGununlockPercentage", ...
inline std::string GunUnlockPercentageKey(GunTypes gunType) {
  return std::string(GunTypeName(gunType)) + "unlockPercentage";
}

}  // namespace gf::game
