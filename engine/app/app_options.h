#pragma once
// Command-line options of the gatefire program.
#include <cstdint>
#include <glm/vec2.hpp>
#include <optional>
#include <string>

namespace gf::engine {

struct AppOptions {
  bool headless = false;
  int64_t frames = -1;  // -1: run until the window closes (headless: required or forever)
  std::string scene;    // build index or scene file path; empty: scene 0
  uint32_t seed = 1;
  std::string settingsPath;  // empty: the default file under the user's data folder
  std::string inputScript;
  std::string dumpPath;
  int64_t dumpEvery = 0;  // 0: only at the end
  glm::ivec2 screen{1080, 1920};
  float dt = 1.f / 60.f;  // headless fixed frame time
  std::string screenshotPath;
  int64_t screenshotAt = -1;
  std::string assetRoot;   // empty: the built-in asset folder
  bool debugDraw = false;  // show the debug-draw layer (sight rays and the like)
  bool bot = false;        // the game's player bot plays (headless or in the window)
  std::string recordPath;  // --record: the session written as an input script that replays it
  // Whether --seed and --dt were given (a recording's own seed and frame time yield to them).
  bool seedGiven = false;
  bool dtGiven = false;
};

// Parses argv. On bad input returns nullopt and fills `error` with one line; `exitCode` is 0 for
// --help (the help text is in `error`) and 2 for wrong values.
std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error, int& exitCode);

}  // namespace gf::engine
