#pragma once
// Headless frames timed by a recording: each frame takes the real time the recorded session gave
// it (its `dt` line, else the header's), and the run stops where the session ended (`end`), so a
// windowed session plays back headless to the same state.
#include "engine/app/frame_loop.h"

namespace gf::engine {

class ScriptedInput;

class ScriptedFrames final : public FrameHooks {
 public:
  // `commandLineDt` (--dt given) wins over the recording's own frame times.
  ScriptedFrames(const ScriptedInput& script, bool commandLineDt)
      : script_(script), commandLineDt_(commandLineDt) {}
  bool BeforeFrame(Engine& engine, float& dt) override;

 private:
  const ScriptedInput& script_;
  bool commandLineDt_;
};

}  // namespace gf::engine
