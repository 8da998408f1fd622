/*
 * Gives a gun kind's name as text; None and values outside the enum both come out as "None".
 */
#include "game/player/gun_types.h"

namespace gf::game {

const char* GunTypeName(GunTypes type) {
  switch (type) {
    case GunTypes::ShotGun: return "ShotGun";
    case GunTypes::HammerShot: return "HammerShot";
    case GunTypes::Mp7: return "Mp7";
    case GunTypes::Deagle: return "Deagle";
    case GunTypes::None: break;
  }
  return "None";
}

}  // namespace gf::game
