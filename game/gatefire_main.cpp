// The gatefire program.
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "game/enemies/register_enemy_types.h"
#include "game/flow/register_flow_types.h"
#include "game/player/register_player_types.h"
#include "game/ui/register_store_types.h"

int main(int argc, char** argv) {
  gf::engine::AppHooks hooks;
  hooks.setUp = [](gf::engine::Engine& engine, const gf::engine::AppOptions&) {
    gf::game::RegisterFlowTypes();
    gf::game::RegisterEnemyTypes();
    gf::game::RegisterPlayerTypes();
    gf::game::RegisterStoreTypes();
    gf::game::RegisterPlayerAssets(engine.assets());
  };
  return gf::engine::RunApp(argc, argv, hooks);
}
