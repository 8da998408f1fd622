#pragma once
// The desktop window: an SDL2 window with a GL 3.3 core context, showing the portrait logical
// screen scaled to fit. Mouse and touch arrive as pointer events in logical pixels with y up.
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/render_result.h"
#include "engine/render/screen_fit.h"

namespace gf::engine {

struct WindowConfig {
  std::string title = "Gatefire";
  glm::ivec2 size{540, 960};  // window size in screen points
  bool resizable = true;
  bool vsync = true;
  bool hidden = false;  // tests draw off screen and need no visible window
  // SDL falls back to its display-less "offscreen" driver when there is no display; that is
  // refused (so the caller runs headless) unless asked for here or by SDL_VIDEODRIVER=offscreen.
  bool allowOffscreen = false;
  // The engine's logical screen, which window points are mapped onto (letterboxed).
  glm::vec2 logicalSize{1080.f, 1920.f};
};

enum class WindowEventType { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Resized, CloseRequested };

struct WindowEvent {
  WindowEventType type = WindowEventType::PointerMove;
  glm::vec2 position{0.f};  // pointer events: logical pixels, y up (outside 0..size in the bars)
  std::string key;          // key events: the engine key name ("space", "l", "escape")
};

class SdlWindow {
 public:
  // Fails without a display ("window: cannot open a window: ..."); the caller then runs headless.
  static RenderResult<std::unique_ptr<SdlWindow>> Create(const WindowConfig& config = {});
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Appends this frame's events in order.
  void PollEvents(std::vector<WindowEvent>& out);
  void Present();
  glm::ivec2 DrawableSize() const;  // GL pixels; may exceed the window size on high-density screens
  glm::ivec2 WindowSize() const;
  // A window position (points from the top-left) in logical pixels with y up.
  glm::vec2 WindowToLogical(glm::vec2 windowPoint) const;

 private:
  struct State;
  explicit SdlWindow(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace gf::engine
