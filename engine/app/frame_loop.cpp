/*
 * Drives the engine between a mode's two hooks and turns their results and the dumps' into an exit
 * code. Periodic dumps go by the engine's count of finished frames, not the loop counter.
 */
#include "engine/app/frame_loop.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/data/state_dump.h"

namespace gf::engine {

namespace {
bool Dump(Engine& engine, const std::string& path) {
  std::string error;
  if (WriteStateDump(engine, path, error)) return true;
  std::fprintf(stderr, "gatefire: %s\n", error.c_str());
  return false;
}
}  // namespace

int RunFrameLoop(Engine& engine, const FrameLoopDef& def, FrameHooks& hooks) {
  int exitCode = 0;
  for (int64_t run = 0; def.frames < 0 || run < def.frames; ++run) {
    float dt = def.dt;
    // Leaves by break, not return, so the final dump is still written.
    if (!hooks.BeforeFrame(engine, dt)) break;
    engine.RunFrame(dt);
    const int64_t done = engine.time().framesDone;
    // dumpEvery > 0 is tested first because done % 0 is undefined; with 10, dumps follow counts
    // 10, 20, 30.
    if (def.dumpEvery > 0 && !def.dumpPath.empty() && done % def.dumpEvery == 0 &&
        !Dump(engine, PeriodicDumpPath(def.dumpPath, done)))
      return 2;
    const FrameOutcome outcome = hooks.AfterFrame(engine);
    if (outcome == FrameOutcome::Failed) exitCode = 2;  // the final dump still shows how it ended
    if (outcome != FrameOutcome::Continue || engine.quitRequested()) break;
  }
  if (!def.dumpPath.empty() && !Dump(engine, def.dumpPath)) return 2;
  return exitCode;
}

}  // namespace gf::engine
