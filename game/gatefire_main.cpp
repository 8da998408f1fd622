// The gatefire program.
#include "engine/app/app.h"
#include "game/enemies/register_enemy_types.h"
#include "game/flow/register_flow_types.h"

int main(int argc, char** argv) {
  gf::engine::AppHooks hooks;
  hooks.setUp = [](gf::engine::Engine&, const gf::engine::AppOptions&) {
    gf::game::RegisterFlowTypes();
    gf::game::RegisterEnemyTypes();
  };
  return gf::engine::RunApp(argc, argv, hooks);
}
