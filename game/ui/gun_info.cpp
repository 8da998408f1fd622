/*
 * Binds the fields of a store gun record to string names for the engine's reflection, each name
 * matching its member.
 */
#include "game/ui/gun_info.h"

#include "engine/core/scene_object.h"

namespace gf::game {

void GunInfo::Reflect(engine::RecordBuilder<GunInfo>& t) {
  t.Field("gunType", &GunInfo::gunType);
  t.Field("gunUnlockSprite", &GunInfo::gunUnlockSprite);
  t.Field("gunLockSprite", &GunInfo::gunLockSprite);
  t.Field("gunModel", &GunInfo::gunModel);
  t.Field("currentPercentage", &GunInfo::currentPercentage);
}

}  // namespace gf::game
