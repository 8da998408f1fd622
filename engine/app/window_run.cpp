/*
 * Joins the window, the renderer and the presenter to the engine's frame loop. BeforeFrame polls
 * the window, queues its events and sets the frame time; WindowInputSource empties that queue into
 * the engine's input when the frame begins; AfterFrame fills a FrameDescription from the scene and
 * either draws it to the window or saves it as a picture and ends the run. The queue is what
 * connects the two sides, so AttachInput must be called for events to reach the engine.
 */
#include "engine/app/window_run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/physics/physics_system.h"

namespace gf::engine {

namespace {

// A long hitch (a debugger stop, a dragged window) is played as one slow frame, not a jump.
constexpr float kMaxFrameTime = 0.1f;

// Feeds the window's events to the engine's input at the start of each frame, in arrival order.
class WindowInputSource : public EngineSystem {
 public:
  explicit WindowInputSource(std::shared_ptr<WindowInputQueue> queue) : queue_(std::move(queue)) {}
  void OnBeginFrame(Engine& engine) override {
    InputState& input = engine.input();
    for (const WindowEvent& e : queue_->events) switch (e.type) {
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
        // Resized and KeyUp events are already held back by BeforeFrame, so nothing is left to
        // handle here.
        default:
          break;
      }
    // Cleared after delivery, or the next frame would replay the same presses.
    queue_->events.clear();
  }

 private:
  std::shared_ptr<WindowInputQueue> queue_;
};

}  // namespace

RenderResult<std::unique_ptr<WindowSession>> WindowSession::Open(const WindowConfig& config, LogSink log) {
  using Result = RenderResult<std::unique_ptr<WindowSession>>;
  auto window = SdlWindow::Create(config);
  if (!window) return Result::Fail(window.error());
  // Comes after the window, whose Create leaves a GL context current for the renderer to use. If
  // this fails, the local window is destroyed on return.
  auto renderer = GlRenderer::Create({.log = std::move(log)});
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

WindowFrames::WindowFrames(WindowSession& session, WindowFramesDef def)
    : session_(session), def_(std::move(def)), last_(std::chrono::steady_clock::now()) {}

// Returning false ends the run. A close request is acted on only after the whole batch has been
// read, and before the clock is touched.
bool WindowFrames::BeforeFrame(Engine& engine, float& dt) {
  events_.clear();
  session_.window().PollEvents(events_);
  bool close = false;
  for (WindowEvent& e : events_) {
    if (e.type == WindowEventType::CloseRequested)
      close = true;
    else if (e.type != WindowEventType::Resized && e.type != WindowEventType::KeyUp)
      session_.input().events.push_back(std::move(e));
  }
  if (close) return false;
  const auto now = std::chrono::steady_clock::now();
  const float real = std::chrono::duration<float>(now - last_).count();
  last_ = now;
  lastInterval_ = real;
  // A hitch of 2.5 s is played as 0.1 s, while lastInterval_ keeps the real 2.5 s for the overlay.
  // With a screenshot path, dt stays as the caller passed it.
  if (def_.screenshotPath.empty()) dt = std::clamp(real, 0.f, kMaxFrameTime);
  return true;
}

FrameOutcome WindowFrames::AfterFrame(Engine& engine) {
  // Fill clears the frame, so it has to run before the overlay text is added.
  session_.presenter().Fill(engine, frame_);
  if (engine.input().KeyWentDown("f3")) overlay_ = !overlay_;
  if (overlay_) {
    // Figures of the frame just run; draw calls are the last drawn frame's.
    const FrameCost& cost = engine.lastFrameCost();
    char line[256];
    int awake = 0, bodies = 0;
    if (PhysicsSystem* physics = PhysicsSystem::Of(engine)) {
      const PhysicsWorldStats stats = physics->world().GetStats();
      awake = stats.awakeBodies;
      bodies = stats.bodies;
    }
    // The times are in seconds, so 0.0167 is shown as 16.7 ms. Without a physics system both body
    // counts stay 0.
    std::snprintf(line, sizeof line,
                  "frame %.1f ms (logic %.1f)\nphysics %.1f ms\nbodies awake %d of %d\ndraw calls %d",
                  lastInterval_ * 1e3, cost.frameSeconds * 1e3, cost.fixedStepSeconds * 1e3, awake, bodies,
                  session_.renderer().LastFrameStats().drawCalls);
    overlayText_ = line;
    session_.presenter().AddCornerText(engine, frame_, overlayText_);
  }
  const int64_t done = engine.time().framesDone;
  // The test is "at or after", so the default of -1 takes the picture after the first frame.
  if (!def_.screenshotPath.empty() && done >= def_.screenshotAt) {
    // Drawn at the engine's screen size, whatever the window's size is; both outcomes return
    // before anything is presented in the window.
    const std::string error =
        SaveScreenshot(session_.renderer(), frame_, engine.screenSize(), def_.screenshotPath);
    if (!error.empty()) {
      std::fprintf(stderr, "gatefire: --screenshot: %s\n", error.c_str());
      return FrameOutcome::Failed;
    }
    std::fprintf(stderr, "gatefire: saved %s at frame %lld\n", def_.screenshotPath.c_str(),
                 static_cast<long long>(done));
    return FrameOutcome::Stop;
  }
  // The drawable size is read again for every frame, which is why BeforeFrame can drop Resized
  // events.
  session_.renderer().SetOutputSize(session_.window().DrawableSize());
  session_.renderer().RenderFrame(frame_);
  session_.window().Present();
  return FrameOutcome::Continue;
}

}  // namespace gf::engine
