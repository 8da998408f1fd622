#include "engine/app/app_options.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace gf::engine {

namespace {
// A whole number of 0 or more, with a message a player can read.
const CLI::Validator kWholeNonNegative(
    [](std::string& v) -> std::string {
      char* end = nullptr;
      const long long n = std::strtoll(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || n < 0) return "expected a whole number 0 or more, got '" + v + "'";
      return {};
    },
    "N>=0");
}  // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error, int& exitCode) {
  AppOptions o;
  std::string screen;
  CLI::App cli{"Gatefire: a tower, enemies on its floors, gates that multiply bullets, and your gun."};
  cli.add_flag("--headless", o.headless, "Run the frame loop without a window or GL");
  cli.add_option("--frames", o.frames, "Number of frames to run, then exit")->check(kWholeNonNegative);
  cli.add_option("--scene", o.scene, "Build index or scene file path to start in (default 0)");
  auto* seed = cli.add_option("--seed", o.seed, "Seed of the random generator");
  cli.add_option("--settings", o.settingsPath, "Stored settings file (default under the user's data folder)");
  cli.add_option("--input", o.inputScript, "Scripted input file (FRAME VERB ARGS per line)")
      ->check(CLI::ExistingFile);
  cli.add_option("--dump", o.dumpPath, "Write the state dump (JSON) to this file");
  cli.add_option("--dump-every", o.dumpEvery,
                 "Also dump every K frames (FILE with .FRAME before .json: state.60.json)")
      ->check(kWholeNonNegative);
  cli.add_option("--screen", screen, "Logical screen size WxH (default 1080x1920)");
  auto* dt = cli.add_option("--dt", o.dt, "Headless frame time in seconds (default 1/60)")
                 ->check(CLI::Range(1e-4f, 1.f));
  cli.add_option("--screenshot", o.screenshotPath, "Save a PNG of frame --at and quit");
  cli.add_option("--at", o.screenshotAt, "Frame to take the screenshot at")->check(kWholeNonNegative);
  cli.add_flag("--debug-draw", o.debugDraw, "Show the debug-draw layer (the enemies' sight rays)");
  cli.add_option("--assets", o.assetRoot, "Asset folder (default: the game's own)")
      ->check(CLI::ExistingDirectory);
  cli.add_flag("--bot", o.bot, "Let the player bot play: it drags, fires and goes on level after level");
  cli.add_option("--record", o.recordPath,
                 "Write the session (window, bot or script) as an input script that --input plays back");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    error = cli.help();
    exitCode = 0;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    error = std::string("gatefire: ") + e.what();
    exitCode = 2;
    return std::nullopt;
  }
  o.seedGiven = seed->count() > 0;
  o.dtGiven = dt->count() > 0;
  if (!o.recordPath.empty() && o.recordPath == o.inputScript) {
    error = "gatefire: --record: '" + o.recordPath + "' is the --input script; record into another file";
    exitCode = 2;
    return std::nullopt;
  }
  if (!screen.empty()) {
    int w = 0, h = 0;
    char rest = 0;
    if (std::sscanf(screen.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 16 || h < 16 || w > 16384 ||
        h > 16384) {
      error = "gatefire: --screen: expected WxH such as 1080x1920, got '" + screen + "'";
      exitCode = 2;
      return std::nullopt;
    }
    o.screen = {w, h};
  }
  if (o.dumpEvery > 0 && o.dumpPath.empty()) {
    error = "gatefire: --dump-every needs --dump FILE";
    exitCode = 2;
    return std::nullopt;
  }
  if (!o.screenshotPath.empty() && o.screenshotAt < 0) o.screenshotAt = 1;
  if (o.screenshotPath.empty() && o.screenshotAt >= 0) {
    error = "gatefire: --at needs --screenshot FILE";
    exitCode = 2;
    return std::nullopt;
  }
  return o;
}

}  // namespace gf::engine
