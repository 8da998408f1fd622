#pragma once
// The guns. The value picks the firing pattern; the member names build the store's stored keys.
// Shared by the player (firing patterns) and the store (game/ui), which sits below the player and
// so cannot include the player's headers.
#include <cstdint>

#include "engine/core/enum_range.h"

namespace gf::game {

enum class GunTypes : int32_t {
  None = 0,
  ShotGun = 1,     // a volley whose spread widens in steps
  HammerShot = 2,  // one shot
  Mp7 = 3,         // a timed burst
  Deagle = 4,      // one shot
};
GF_ENUM_RANGE(GunTypes, None, Deagle)

// The member name, letter for letter ("ShotGun", "Mp7"); "None" for unknown values.
constexpr const char* GunTypeName(GunTypes type) {
  switch (type) {
    case GunTypes::ShotGun:
      return "ShotGun";
    case GunTypes::HammerShot:
      return "HammerShot";
    case GunTypes::Mp7:
      return "Mp7";
    case GunTypes::Deagle:
      return "Deagle";
    case GunTypes::None:
      break;
  }
  return "None";
}

}  // namespace gf::game
