#include "engine/app/app.h"

#include <cstdio>

#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/app/headless_run.h"
#include "engine/core/engine.h"

namespace gf::engine {

int RunApp(int argc, char** argv, const AppHooks& hooks) {
  std::string error;
  int exitCode = 0;
  auto options = ParseAppOptions(argc, argv, error, exitCode);
  if (!options) {
    std::fprintf(exitCode == 0 ? stdout : stderr, "%s\n", error.c_str());
    return exitCode;
  }
  EngineConfig config;
  config.seed = options->seed;
  config.screenSize = options->screen;
  config.assetRoot = options->assetRoot.empty() ? std::string(GF_ASSET_DIR) : options->assetRoot;
  Engine engine(config);
  if (!SetUpEngine(engine, *options, hooks, error)) {
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!options->headless) {
    std::fprintf(stderr, "gatefire: the window is not built yet; running headless instead\n");
    if (options->frames < 0) {
      std::fprintf(stderr, "gatefire: running 600 frames headless (use --frames to change)\n");
      AppOptions o = *options;
      o.frames = 600;
      return RunHeadless(engine, o);
    }
  }
  return RunHeadless(engine, *options);
}

}  // namespace gf::engine
