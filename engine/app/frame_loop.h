#pragma once
// The program's one frame loop, for the window and headless modes alike: run a frame, write the
// periodic dump (--dump-every K), let the mode present it, stop on quit or after --frames; then
// the final dump (--dump FILE). What differs between modes sits in FrameHooks.
#include <cstdint>
#include <string>

namespace gf::engine {

class Engine;

enum class FrameOutcome {
  Continue,
  Stop,    // the mode is done (the screenshot is saved)
  Failed,  // the mode could not do its part (a screenshot not written); it printed one line
};

// What a mode does around each frame. The headless mode uses these defaults: fixed frame time,
// nothing drawn.
class FrameHooks {
 public:
  virtual ~FrameHooks() = default;
  // Before each frame. `dt` comes in as the fixed frame time; a mode may change it (the window
  // plays real time). False ends the run before the frame (the window was closed).
  virtual bool BeforeFrame(Engine& engine, float& dt) { return true; }
  // After each frame and its periodic dump: draw it, save a screenshot.
  virtual FrameOutcome AfterFrame(Engine& engine) { return FrameOutcome::Continue; }
};

struct FrameLoopDef {
  int64_t frames = -1;    // run this many frames; -1: until the game quits or the mode stops
  float dt = 1.f / 60.f;  // fixed frame time handed to BeforeFrame
  std::string dumpPath;   // empty: no dumps
  int64_t dumpEvery = 0;  // also a dump after every K-th frame (0: only at the end)
};

// Returns the exit code: 0, or 2 when a dump cannot be written or the mode failed (the final dump
// is still written then). A dump that fails gets one "gatefire: ..." line on stderr.
int RunFrameLoop(Engine& engine, const FrameLoopDef& def, FrameHooks& hooks);

}  // namespace gf::engine
