// render_demo: opens the window and draws the demo scene; `--screenshot FILE` saves a PNG after
// `--frames N` frames and exits.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/app/sdl_window.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/screen_fit.h"
#include "tools/render_demo/demo_scene.h"

// Runs one loop for both uses: interactive until the window closes or Escape is pressed, or a set
// number of frames for a screenshot. Returns 1 with a message on stderr when setup or saving
// fails.
int main(int argc, char** argv) {
  using namespace gf::engine;
  CLI::App app{"Gatefire render demo"};
  std::string screenshot, sprite, shotSize = "logical";
  int frames = 30;
  float fill = 0.4f;
  app.add_option("--screenshot", screenshot, "save a PNG after --frames frames, then exit");
  app.add_option("--frames", frames, "frames to draw before the screenshot")->check(CLI::Range(1, 100000));
  app.add_option("--shot-size", shotSize, "logical (1080x1920) or window")
      ->check(CLI::IsMember({"logical", "window"}));
  app.add_option("--fill", fill, "fill amount of the unlock bar")->check(CLI::Range(0.f, 1.f));
  app.add_option("--sprite", sprite, "PNG for the gun picture");
  // This macro returns from main by itself, for a bad option or for the help text.
  CLI11_PARSE(app, argc, argv);

  // The window comes before the renderer because OpenGL work needs a current context; on return
  // the two are destroyed in reverse order.
  auto window = SdlWindow::Create({.title = "Gatefire render demo"});
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().c_str());
    return 1;
  }
  auto renderer = GlRenderer::Create();
  if (!renderer) {
    std::fprintf(stderr, "%s\n", renderer.error().c_str());
    return 1;
  }
  auto content = gf::demo::LoadDemoContent(*renderer.value(), {.fillAmount = fill, .spritePath = sprite});
  if (!content) {
    std::fprintf(stderr, "%s\n", content.error().c_str());
    return 1;
  }

  FrameDescription frame;
  std::vector<WindowEvent> events;
  const auto start = std::chrono::steady_clock::now();
  // Counts from 1, so --frames 30 renders 30 frames and the picture is taken at a time of 30 / 60
  // = 0.5 seconds.
  for (int frameIndex = 1;; ++frameIndex) {
    // The vector is reused between frames, so old events are dropped before polling.
    events.clear();
    window.value()->PollEvents(events);
    for (const WindowEvent& e : events) {
      if (e.type == WindowEventType::CloseRequested ||
          (e.type == WindowEventType::KeyDown && e.key == "escape"))
        return 0;
      if (e.type == WindowEventType::PointerDown)
        std::printf("pointer down at %.0f, %.0f (logical)\n", e.position.x, e.position.y);
    }
    // A screenshot run uses a fixed clock so the picture is the same every time.
    const float time = screenshot.empty()
                           ? std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count()
                           : frameIndex / 60.f;
    gf::demo::BuildDemoFrame(content.value(), time, frame);
    // Set again every frame so the output follows a resized window.
    renderer.value()->SetOutputSize(window.value()->DrawableSize());
    renderer.value()->RenderFrame(frame);
    if (!screenshot.empty() && frameIndex >= frames) {
      // The logical choice renders the same frame once more at the logical size, whatever the
      // window measures; the other reads back what RenderFrame has just drawn, before it is
      // presented.
      auto image = shotSize == "logical"
                       ? renderer.value()->RenderToImage(frame, glm::ivec2(kLogicalScreenSize))
                       : renderer.value()->ReadOutput();
      if (!image) {
        std::fprintf(stderr, "%s\n", image.error().c_str());
        return 1;
      }
      // An empty string means the file was saved.
      if (std::string error = SavePngFile(image.value(), screenshot); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
      const RenderStats& stats = renderer.value()->LastFrameStats();
      std::printf("saved %s (%dx%d): %d items in %d batches, %d particles, %d UI triangles\n",
                  screenshot.c_str(), image->width, image->height, stats.drawItems, stats.batches,
                  stats.particles, stats.uiTriangles);
      return 0;
    }
    window.value()->Present();
  }
}
