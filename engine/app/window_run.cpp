#include "engine/app/window_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/app/app_options.h"
#include "engine/core/engine.h"
#include "engine/data/state_dump.h"

namespace gf::engine {

namespace {

// A long hitch (a debugger stop, a dragged window) is played as one slow frame, not a jump.
constexpr float kMaxFrameTime = 0.1f;

// Feeds the window's events to the engine's input at the start of each frame, in arrival order.
class WindowInputSource : public EngineSystem {
 public:
  explicit WindowInputSource(WindowInputQueue& queue) : queue_(queue) {}
  void OnBeginFrame(Engine& engine) override {
    InputState& input = engine.input();
    for (const WindowEvent& e : queue_.events) switch (e.type) {
        case WindowEventType::PointerDown:
          input.PointerDown(e.position);
          break;
        case WindowEventType::PointerMove:
          input.PointerMove(e.position);
          break;
        case WindowEventType::PointerUp:
          input.PointerUp();
          break;
        case WindowEventType::KeyDown:
          if (!e.key.empty()) input.KeyDown(e.key);
          break;
        default:
          break;
      }
    queue_.events.clear();
  }

 private:
  WindowInputQueue& queue_;
};

}  // namespace

RenderResult<std::unique_ptr<WindowSession>> WindowSession::Open(const WindowConfig& config) {
  using Result = RenderResult<std::unique_ptr<WindowSession>>;
  auto window = SdlWindow::Create(config);
  if (!window) return Result::Fail(window.error());
  auto renderer = GlRenderer::Create();
  if (!renderer) return Result::Fail(renderer.error());
  auto session = std::unique_ptr<WindowSession>(new WindowSession());
  session->window_ = std::move(window.value());
  session->renderer_ = std::move(renderer.value());
  session->presenter_ = std::make_unique<ScenePresenter>(*session->renderer_);
  return Result::Ok(std::move(session));
}

void WindowSession::AttachInput(Engine& engine) {
  engine.AddSystem(std::make_unique<WindowInputSource>(input_));
}

std::string SaveScreenshot(Renderer& renderer, const FrameDescription& frame, glm::ivec2 size,
                           const std::string& path) {
  auto image = renderer.RenderToImage(frame, size);
  if (!image) return image.error();
  return SavePngFile(image.value(), path);
}

int RunWindowed(Engine& engine, WindowSession& session, const AppOptions& options) {
  const bool screenshot = !options.screenshotPath.empty();
  FrameDescription frame;
  std::vector<WindowEvent> events;
  auto last = std::chrono::steady_clock::now();
  for (;;) {
    events.clear();
    session.window().PollEvents(events);
    bool close = false;
    for (WindowEvent& e : events) {
      if (e.type == WindowEventType::CloseRequested)
        close = true;
      else if (e.type != WindowEventType::Resized && e.type != WindowEventType::KeyUp)
        session.input().events.push_back(std::move(e));
    }
    if (close) break;

    const auto now = std::chrono::steady_clock::now();
    const float real = std::chrono::duration<float>(now - last).count();
    last = now;
    engine.RunFrame(screenshot ? options.dt : std::clamp(real, 0.f, kMaxFrameTime));
    session.presenter().Fill(engine, frame);

    const int64_t done = engine.time().framesDone;
    if (screenshot && done >= options.screenshotAt) {
      const std::string error =
          SaveScreenshot(session.renderer(), frame, engine.screenSize(), options.screenshotPath);
      if (!error.empty()) {
        std::fprintf(stderr, "gatefire: %s\n", error.c_str());
        return 1;
      }
      std::fprintf(stderr, "gatefire: saved %s at frame %lld\n", options.screenshotPath.c_str(),
                   static_cast<long long>(done));
      break;
    }
    session.renderer().SetOutputSize(session.window().DrawableSize());
    session.renderer().RenderFrame(frame);
    session.window().Present();
    if (engine.quitRequested()) break;
    if (!screenshot && options.frames >= 0 && done >= options.frames) break;
  }
  if (!options.dumpPath.empty()) {
    std::string error;
    if (!WriteStateDump(engine, options.dumpPath, error)) {
      std::fprintf(stderr, "gatefire: %s\n", error.c_str());
      return 2;
    }
  }
  return 0;
}

}  // namespace gf::engine
