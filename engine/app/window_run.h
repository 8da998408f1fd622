#pragma once
// Window mode: the SDL window with its GL renderer and the scene presenter, the window's pointer
// and keys fed to the engine's input, and what the window does around each frame of the one frame
// loop (frame_loop.h): real time per frame, drawing, and the GL screenshots (--screenshot FILE
// --at FRAME), with a hidden window when the run is headless.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/app/scene_presenter.h"
#include "engine/app/sdl_window.h"
#include "engine/core/log_sink.h"
#include "engine/render/gl_renderer.h"

namespace gf::engine {

class Engine;

// What the window hands to the engine's input each frame. Shared by the session and the engine's
// input source, so either may go first at shutdown.
struct WindowInputQueue {
  std::vector<WindowEvent> events;
};

class WindowSession {
 public:
  // Fails with one line when there is no display or no usable GL ("window: ...", "render: ...").
  // The renderer reports refused meshes to `log`.
  static RenderResult<std::unique_ptr<WindowSession>> Open(const WindowConfig& config, LogSink log = {});

  // Adds the window as the engine's input source. Call before the systems that read input are
  // added (the UI input, taps), so they see this frame's events.
  void AttachInput(Engine& engine);

  SdlWindow& window() { return *window_; }
  GlRenderer& renderer() { return *renderer_; }
  ScenePresenter& presenter() { return *presenter_; }
  WindowInputQueue& input() { return *input_; }

 private:
  // Destroyed in reverse: presenter, renderer (needs the window's GL context), window.
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<ScenePresenter> presenter_;
  std::shared_ptr<WindowInputQueue> input_ = std::make_shared<WindowInputQueue>();
};

struct WindowFramesDef {
  std::string screenshotPath;  // empty: no screenshot
  int64_t screenshotAt = -1;   // the frame (frames done) whose picture is saved; the run then stops
};

// The window's part of each frame: its events before, the picture after. Real time per frame
// (clamped) in a window; a screenshot run keeps the fixed frame time so the same command gives
// the same picture. F3 shows or hides the frame-time overlay: frame, logic and physics time,
// bodies awake, draw calls.
class WindowFrames final : public FrameHooks {
 public:
  WindowFrames(WindowSession& session, WindowFramesDef def);
  bool BeforeFrame(Engine& engine, float& dt) override;
  FrameOutcome AfterFrame(Engine& engine) override;

 private:
  WindowSession& session_;
  WindowFramesDef def_;
  FrameDescription frame_;
  std::vector<WindowEvent> events_;
  std::chrono::steady_clock::time_point last_;  // the previous frame's start
  float lastInterval_ = 0.f;                    // real seconds between the last two frames
  bool overlay_ = false;
  std::string overlayText_;
};

// Draws `frame` at the logical size and writes it to `path`. Empty on success, else the error.
std::string SaveScreenshot(Renderer& renderer, const FrameDescription& frame, glm::ivec2 size,
                           const std::string& path);

}  // namespace gf::engine
