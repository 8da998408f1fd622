/*
 * Copies what the engine's input state reports in each frame into reflected fields, whose names
 * are the keys the tests read in a run's dump. The counters and motionX add up over the run, while
 * the pointer fields and the time scale keep the latest value.
 */
#include "tests/app/probe/input_probe.h"

#include "engine/core/engine.h"

namespace gf::engine::testing {

void InputProbe::Reflect(TypeBuilder<InputProbe>& t) {
  t.Field("downs", &InputProbe::downs);
  t.Field("ups", &InputProbe::ups);
  t.Field("heldFrames", &InputProbe::heldFrames);
  t.Field("spaceKeys", &InputProbe::spaceKeys);
  t.Field("lastPointer", &InputProbe::lastPointer);
  t.Field("downAt", &InputProbe::downAt);
  t.Field("motionX", &InputProbe::motionX);
  t.Field("lastTimeScale", &InputProbe::lastTimeScale);
}

void InputProbe::OnFrame() {
  const InputState& in = engine().input();
  if (in.PrimaryWentDown()) {
    ++downs;
    downAt = in.pointerPosition();
  }
  if (in.PrimaryWentUp()) ++ups;
  // Also counts the frame of the press but not that of the release: down at 2 and up at 6 gives 4.
  if (in.PrimaryHeld()) ++heldFrames;
  if (in.KeyWentDown("space")) ++spaceKeys;
  lastPointer = in.pointerPosition();
  motionX += in.Axis("Mouse X");
  lastTimeScale = engine().time().timeScale;
}

}  // namespace gf::engine::testing
