#include "engine/app/app.h"

#include <cstdio>

#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/app/frame_loop.h"
#include "engine/app/scripted_frames.h"
#include "engine/app/sdl_audio_output.h"
#include "engine/app/window_run.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/input/scripted_input.h"

// The platform is fixed when the program is built; a phone port builds this file for its target.
#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif
#if defined(TARGET_OS_IOS) && TARGET_OS_IOS
#define GF_RUNS_ON_IOS 1
#else
#define GF_RUNS_ON_IOS 0
#endif

namespace gf::engine {

namespace {

// The window plays through the sound device; without one the game plays on silently (sounds are
// still mixed and recorded, as headless).
void OpenSoundDevice(Engine& engine) {
  Audio* audio = engine.services().Get<Audio>();
  if (!audio) return;
  auto device = SdlAudioOutput::Open(audio->mixer().sampleRate());
  if (!device) {
    std::fprintf(stderr, "gatefire: %s; playing on silently\n", device.error().c_str());
    return;
  }
  audio->SetOutput(std::move(device.value()));
}

}  // namespace

int RunApp(int argc, char** argv, const AppHooks& hooks) {
  std::string error;
  int exitCode = 0;
  auto options = ParseAppOptions(argc, argv, error, exitCode);
  if (!options) {
    std::fprintf(exitCode == 0 ? stdout : stderr, "%s\n", error.c_str());
    return exitCode;
  }
  EngineConfig config;
  config.seed = options->seed;
  config.screenSize = options->screen;
  config.assetRoot = options->assetRoot.empty() ? std::string(GF_ASSET_DIR) : options->assetRoot;
  config.isIOS = GF_RUNS_ON_IOS != 0;
  Engine engine(config);

  // GL is needed for the window and for screenshots (a hidden window then, when headless). The
  // session goes before the engine at the end; the engine's log outlives the renderer's sink.
  const bool screenshot = !options->screenshotPath.empty();
  FrameLoopDef loop{.frames = options->frames,
                    .dt = options->dt,
                    .dumpPath = options->dumpPath,
                    .dumpEvery = options->dumpEvery};
  std::unique_ptr<WindowSession> session;
  if (!options->headless || screenshot) {
    auto opened = WindowSession::Open(
        {.hidden = options->headless, .logicalSize = glm::vec2(options->screen)}, engine.log().Sink());
    if (opened) {
      session = std::move(opened.value());
    } else if (screenshot) {
      std::fprintf(stderr, "gatefire: --screenshot needs GL and a window: %s\n", opened.error().c_str());
      return 2;
    } else {
      // One line: what failed and what runs instead.
      std::fprintf(stderr, "gatefire: %s; running headless instead%s\n", opened.error().c_str(),
                   options->frames < 0 ? ", 600 frames (use --frames to change)" : "");
      if (loop.frames < 0) loop.frames = 600;
    }
  }
  // The window is the input source of a windowed run; it must come before what reads input.
  if (session && !options->headless) session->AttachInput(engine);
  if (!SetUpEngine(engine, *options, hooks, error)) {
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (session && !options->headless) OpenSoundDevice(engine);
  if (!session) {
    // A recording plays back with its own frame times, to the frame it ended at.
    if (const auto* script = engine.GetSystem<ScriptedInput>();
        script && (script->hasFrameTimes() || script->endFrame() >= 0)) {
      ScriptedFrames replay(*script, options->dtGiven);
      return RunFrameLoop(engine, loop, replay);
    }
    FrameHooks headless;
    return RunFrameLoop(engine, loop, headless);
  }
  // A screenshot run ends at its frame.
  if (screenshot) loop.frames = -1;
  WindowFrames window(*session,
                      {.screenshotPath = options->screenshotPath, .screenshotAt = options->screenshotAt});
  return RunFrameLoop(engine, loop, window);
}

}  // namespace gf::engine
