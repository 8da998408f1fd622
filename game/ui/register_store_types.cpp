/*
 * Registers the screen and store component types with the engine. GunInfo, a plain record held in
 * StoreManager's list, is not among them.
 */
#include "game/ui/register_store_types.h"

#include "engine/core/reflection.h"
#include "game/ui/first_time_hint.h"
#include "game/ui/selectable_gun.h"
#include "game/ui/sound_switch.h"
#include "game/ui/store_manager.h"
#include "game/ui/ui_manager.h"

namespace gf::game {

void RegisterStoreTypes() {
  engine::Register<StoreManager>();
  engine::Register<SelectableGun>();
  engine::Register<UIManager>();
  engine::Register<FirstTimeHint>();
  engine::Register<SoundSwitch>();
}

}  // namespace gf::game
