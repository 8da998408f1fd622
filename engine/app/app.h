#pragma once
// The gatefire program: parses the command line, sets up the engine and runs the frame loop, in a
// window or headless.
#include <functional>

namespace gf::engine {

class Engine;
struct AppOptions;

struct AppHooks {
  // Registers the game's component types and anything else the game adds to the engine.
  std::function<void(Engine&, const AppOptions&)> setUp;
};

int RunApp(int argc, char** argv, const AppHooks& hooks);

}  // namespace gf::engine
