/*
 * Maps a pool kind to the constant that names its parent object, which is also how ObjectPool
 * tells the kinds it can serve: FillEntry logs and skips an entry that gets nullptr here. A new
 * kind therefore needs its own case before the pool will make copies for it.
 */
#include "game/player/object_types.h"

#include "game/flow/constant_container.h"

namespace gf::game {

const char* PoolParentName(ObjectTypes type) {
  using Names = ConstantContainer::ObjectNames;
  switch (type) {
    case ObjectTypes::PlayerBullet:
      return Names::PLAYER_BULLET_PARENT;
    case ObjectTypes::EnemyBullet:
      return Names::ENEMY_BULLET_PARENT;
    case ObjectTypes::BulletHitParticle:
      return Names::BULLET_HIT_PARTICLE_PARENT;
    case ObjectTypes::GlassParticle:
      return Names::GLASS_PARTICLE_PARENT;
    case ObjectTypes::PillarParticle:
      return Names::PILLAR_PARTICLE_PARENT;
    case ObjectTypes::FloorParticle:
      return Names::FLOOR_PARTICLE_PARENT;
    case ObjectTypes::WallParticle:
      return Names::WALL_PARTICLE_PARENT;
    case ObjectTypes::DoorParticle:
      return Names::DOOR_PARTICLE_PARENT;
    case ObjectTypes::RailingParticle:
      return Names::RAILING_PARTICLE_PARENT;
    case ObjectTypes::SectionParticle:
      return Names::SECTION_PARTICLE_PARENT;
    case ObjectTypes::PropParticle:
      return Names::PROP_PARTICLE_PARENT;
    case ObjectTypes::None:
      break;
  }
  return nullptr;
}

}  // namespace gf::game
