#pragma once
// Window mode: the SDL window with its GL renderer and the scene presenter, the window's pointer
// and keys fed to the engine's input, and the real-time frame loop. Also the GL screenshots
// (--screenshot FILE --at FRAME), with a hidden window when the run is headless.
#include <memory>
#include <string>
#include <vector>

#include "engine/app/scene_presenter.h"
#include "engine/app/sdl_window.h"
#include "engine/render/gl_renderer.h"

namespace gf::engine {

class Engine;
struct AppOptions;

// What the window hands to the engine's input each frame.
struct WindowInputQueue {
  std::vector<WindowEvent> events;
};

class WindowSession {
 public:
  // Fails with one line when there is no display or no usable GL ("window: ...", "render: ...").
  static RenderResult<std::unique_ptr<WindowSession>> Open(const WindowConfig& config);

  // Adds the window as the engine's input source. Call before the systems that read input are
  // added (the UI input, taps), so they see this frame's events.
  void AttachInput(Engine& engine);

  SdlWindow& window() { return *window_; }
  GlRenderer& renderer() { return *renderer_; }
  ScenePresenter& presenter() { return *presenter_; }
  WindowInputQueue& input() { return input_; }

 private:
  // Destroyed in reverse: presenter, renderer (needs the window's GL context), window.
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<GlRenderer> renderer_;
  std::unique_ptr<ScenePresenter> presenter_;
  WindowInputQueue input_;
};

// Runs frames until the window closes, the game quits, --frames are done or the screenshot is
// saved. Real time per frame (clamped) in a window; a screenshot run uses the fixed --dt so the
// same command gives the same picture. Returns the exit code.
int RunWindowed(Engine& engine, WindowSession& session, const AppOptions& options);

// Draws `frame` at the logical size and writes it to `path`. Empty on success, else the error.
std::string SaveScreenshot(Renderer& renderer, const FrameDescription& frame, glm::ivec2 size,
                           const std::string& path);

}  // namespace gf::engine
