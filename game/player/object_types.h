#pragma once
// The kinds of pooled objects. Stored as plain integers in scene data.
//
// Kinds 4 to 11 follow the building part kinds Glass to Prop one to one, in that order.
#include <cstdint>

namespace gf::game {

enum class ObjectTypes : int32_t {
  None = 0,
  PlayerBullet = 1,
  EnemyBullet = 2,
  BulletHitParticle = 3,
  GlassParticle = 4,
  PillarParticle = 5,
  FloorParticle = 6,
  WallParticle = 7,
  DoorParticle = 8,
  RailingParticle = 9,
  SectionParticle = 10,
  PropParticle = 11,
};

// The name of the parent object the pool makes for a kind; nullptr for None and unknown values.
const char* PoolParentName(ObjectTypes type);

}  // namespace gf::game
