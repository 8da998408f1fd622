// The gatefire program.
#include <cstdio>
#include <memory>

#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/core/engine.h"
#include "game/bot/player_bot.h"
#include "game/gatefire_setup.h"

int main(int argc, char** argv) {
  gf::engine::AppHooks hooks;
  hooks.setUp = [](gf::engine::Engine& engine, const gf::engine::AppOptions& options) {
    gf::game::SetUpGatefire(engine);
    // The bot feeds input like the window does, so it goes in before the systems that read it.
    if (options.bot)
      engine.AddSystem(std::make_unique<gf::game::bot::PlayerBot>(
          gf::game::bot::PlayerBotDef{.report = [](const std::string& line) {
            std::printf("%s\n", line.c_str()), std::fflush(stdout);
          }}));
  };
  return gf::engine::RunApp(argc, argv, hooks);
}
