/*
 * Opens an SDL window with a GL context and turns SDL's event queue into WindowEvents. Create sets
 * up video, window and context in that order, and a State object owns them, so a failure at any
 * step undoes the earlier ones. PollEvents then drains SDL's queue, passing mouse and finger
 * positions through WindowToLogical and keys through KeyNameFromSdlKeycode. Mouse and touch end up
 * as the same pointer events, with one finger tracked in State between calls.
 */
#include "engine/app/sdl_window.h"

#include <SDL.h>

#include <string>

#include "engine/app/sdl_input_map.h"

namespace gf::engine {

struct SdlWindow::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Only the first finger drives the pointer; others are ignored until it lifts.
  SDL_FingerID activeFinger = 0;
  bool fingerActive = false;
  glm::vec2 logicalSize{1080.f, 1920.f};

  // The context goes before the window it was made for, and video shuts down last. Create makes a
  // State only after SDL_InitSubSystem has succeeded, so this quit always pairs with that init,
  // and the null checks cover a State that was only partly filled.
  ~State() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

SdlWindow::SdlWindow(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here and not in the header, because unique_ptr needs the complete State to delete it.
SdlWindow::~SdlWindow() = default;

RenderResult<std::unique_ptr<SdlWindow>> SdlWindow::Create(const WindowConfig& config) {
  using Result = RenderResult<std::unique_ptr<SdlWindow>>;
  // Touch is handled as touch; without this SDL also sends a made-up mouse event per finger.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The other direction as well: a mouse click must not also come back as a finger, or one press
  // would give two PointerDown events.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return Result::Fail(std::string("window: cannot open a window: ") + SDL_GetError() +
                        " (no display? run headless, or under xvfb-run)");
  auto state = std::make_unique<State>();
  state->logicalSize = config.logicalSize;
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  const bool displayless = driver == "offscreen" || driver == "dummy";
  // A driver without a display passes only if the config allows it or SDL_VIDEODRIVER names that
  // very driver. If the variable is unset and SDL picked "offscreen" by itself, Create fails here
  // and the State's destructor shuts video down again.
  if (displayless && !config.allowOffscreen && !(requested && driver == requested))
    return Result::Fail("window: cannot open a window: no display (SDL found only its " + driver +
                        " driver); run headless, or under xvfb-run");
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  state->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config.size.x, config.size.y, flags);
  if (!state->window) return Result::Fail(std::string("window: cannot open a window: ") + SDL_GetError());
  state->context = SDL_GL_CreateContext(state->window);
  if (!state->context)
    return Result::Fail(std::string("window: cannot make a GL 3.3 core context: ") + SDL_GetError());
  // The swap interval below applies to the current context, so the context is made current first.
  SDL_GL_MakeCurrent(state->window, state->context);
  // Adaptive vsync first, plain vsync if the driver refuses it.
  if (config.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!config.vsync) SDL_GL_SetSwapInterval(0);
  return Result::Ok(std::unique_ptr<SdlWindow>(new SdlWindow(std::move(state))));
}

glm::ivec2 SdlWindow::DrawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(state_->window, &w, &h);
  return {w, h};
}

glm::ivec2 SdlWindow::WindowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(state_->window, &w, &h);
  return {w, h};
}

// The fit is worked out anew from the present window size on each call, so a resize leaves nothing
// stale. It uses window points, not the drawable's pixels, since SDL gives mouse positions in
// points.
glm::vec2 SdlWindow::WindowToLogical(glm::vec2 windowPoint) const {
  const glm::ivec2 size = WindowSize();
  return OutputToLogical(FitLogicalScreen(size, state_->logicalSize), size, windowPoint);
}

void SdlWindow::Present() {
  SDL_GL_SwapWindow(state_->window);
}

void SdlWindow::PollEvents(std::vector<WindowEvent>& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.push_back({WindowEventType::CloseRequested, {}, {}});
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.push_back({WindowEventType::CloseRequested, {}, {}});
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) out.push_back({WindowEventType::Resized, {}, {}});
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events that SDL made from touches are dropped, as the finger cases below report
        // those; buttons other than the left one are ignored.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        out.push_back(
            {e.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::PointerDown : WindowEventType::PointerUp,
             WindowToLogical({static_cast<float>(e.button.x), static_cast<float>(e.button.y)}),
             {}});
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        out.push_back({WindowEventType::PointerMove,
                       WindowToLogical({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}),
                       {}});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        const bool isActive = state_->fingerActive && e.tfinger.fingerId == state_->activeFinger;
        // While one finger is tracked, a second finger's press is dropped here, and its motion and
        // lift are dropped by the next check because its id does not match.
        if (e.type == SDL_FINGERDOWN && state_->fingerActive) break;
        if (e.type != SDL_FINGERDOWN && !isActive) break;
        // Finger positions are fractions of the window.
        const glm::ivec2 size = WindowSize();
        // In a 540 by 960 window, a finger at (0.5, 0.25) becomes the point (270, 240).
        const glm::vec2 point(e.tfinger.x * size.x, e.tfinger.y * size.y);
        WindowEventType type = WindowEventType::PointerMove;
        if (e.type == SDL_FINGERDOWN) {
          state_->fingerActive = true;
          state_->activeFinger = e.tfinger.fingerId;
          type = WindowEventType::PointerDown;
        } else if (e.type == SDL_FINGERUP) {
          // Fingers still resting on the screen do not take over; the pointer starts again with
          // the next SDL_FINGERDOWN.
          state_->fingerActive = false;
          type = WindowEventType::PointerUp;
        }
        out.push_back({type, WindowToLogical(point), {}});
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Auto-repeat is dropped, so a held key gives one KeyDown until it is released.
        if (e.key.repeat) break;
        std::string name = KeyNameFromSdlKeycode(e.key.keysym.sym);
        if (name.empty()) break;
        out.push_back(
            {e.type == SDL_KEYDOWN ? WindowEventType::KeyDown : WindowEventType::KeyUp, {}, std::move(name)});
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace gf::engine
