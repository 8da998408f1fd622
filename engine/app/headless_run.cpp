/*
 * Steps the engine with a constant frame time until the frame limit or a quit request; a failed
 * dump ends the run at once.
 */
#include "engine/app/headless_run.h"

#include <cstdio>

#include "engine/app/app_options.h"
#include "engine/core/engine.h"
#include "engine/data/state_dump.h"

namespace gf::engine {

static bool Dump(Engine& engine, const std::string& path) {
  std::string error;
  if (WriteStateDump(engine, path, error)) return true;
  std::fprintf(stderr, "gatefire: %s\n", error.c_str());
  return false;
}

int RunHeadless(Engine& engine, const AppOptions& options) {
  // A negative limit leaves stopping to the quit request; 0 runs no frame but still reaches the
  // final dump.
  for (int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
    engine.RunFrame(options.dt);
    const int64_t done = engine.time().framesDone;
    if (options.dumpEvery > 0 && !options.dumpPath.empty() && done % options.dumpEvery == 0)
      if (!Dump(engine, PeriodicDumpPath(options.dumpPath, done))) return 2;
    // Tested after the periodic dump, so a quitting frame can still get its own.
    if (engine.quitRequested()) break;
  }
  if (!options.dumpPath.empty() && !Dump(engine, options.dumpPath)) return 2;
  return 0;
}

}  // namespace gf::engine
