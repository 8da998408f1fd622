/*
 * Before each frame, stops the run at the script's end frame or sets dt from the script.
 */
#include "engine/app/scripted_frames.h"

#include "engine/core/engine.h"
#include "engine/input/scripted_input.h"

namespace gf::engine {

bool ScriptedFrames::BeforeFrame(Engine& engine, float& dt) {
  const int64_t frame = engine.time().framesDone;
  // A negative end sets no limit; an end of 300 lets frames 0 to 299 run.
  if (script_.endFrame() >= 0 && frame >= script_.endFrame()) return false;
  if (!commandLineDt_) dt = script_.FrameTime(frame, dt);
  return true;
}

}  // namespace gf::engine
