/*
 * Registers the five player component types with the engine and passes the asset library on to the
 * gun settings loader. It keeps no state, and the two functions do not call each other.
 */
#include "game/player/register_player_types.h"

#include "engine/core/reflection.h"
#include "game/player/bullet.h"
#include "game/player/gun_settings.h"
#include "game/player/object_pool.h"
#include "game/player/particle_controller.h"
#include "game/player/player_controller.h"
#include "game/player/player_gun.h"

namespace gf::game {

void RegisterPlayerTypes() {
  engine::Register<ObjectPool>();
  engine::Register<Bullet>();
  engine::Register<PlayerGun>();
  engine::Register<PlayerController>();
  engine::Register<ParticleController>();
}

void RegisterPlayerAssets(engine::AssetLibrary& assets) {
  RegisterGunSettingsLoader(assets);
}

}  // namespace gf::game
