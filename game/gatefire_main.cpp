// The gatefire program.
#include "engine/app/app.h"
#include "game/gatefire_setup.h"

int main(int argc, char** argv) {
  gf::engine::AppHooks hooks;
  hooks.setUp = [](gf::engine::Engine& engine, const gf::engine::AppOptions&) {
    gf::game::SetUpGatefire(engine);
  };
  return gf::engine::RunApp(argc, argv, hooks);
}
