#pragma once
// The showcase scene set up as the program does it (all engine modules, the real input path),
// with an optional input script, for the presenter and screenshot tests.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/app_setup.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "tools/showcase/showcase_components.h"

namespace gf::engine::testing {

inline std::string ShowcaseTempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("gf_present_" + std::to_string(getpid()) + "_" + name))
      .string();
}

struct Showcase {
  std::unique_ptr<Engine> engine;
  std::string error;

  // `script` is the text of an input script ("FRAME VERB ARGS" lines); empty: no scripted input.
  explicit Showcase(const std::string& script = {}) {
    AppOptions options;
    options.headless = true;
    options.scene = "scenes/showcase.json";
    options.settingsPath = ShowcaseTempPath("settings.db");
    if (!script.empty()) {
      options.inputScript = ShowcaseTempPath("input.txt");
      std::ofstream(options.inputScript) << script;
    }
    engine = std::make_unique<Engine>(EngineConfig{.seed = 3, .assetRoot = GF_ASSET_DIR, .echoLog = false});
    const AppHooks hooks{.setUp = [](Engine&, const AppOptions&) { showcase::RegisterShowcaseTypes(); }};
    if (!SetUpEngine(*engine, options, hooks, error) && error.empty()) error = "the showcase did not load";
  }
  ~Showcase() {
    engine.reset();
    std::filesystem::remove(ShowcaseTempPath("settings.db"));
    std::filesystem::remove(ShowcaseTempPath("input.txt"));
  }
  bool ok() const { return error.empty(); }
  void Frames(int n, float dt = 1.f / 60.f) {
    for (int i = 0; i < n; ++i) engine->RunFrame(dt);
  }
  SceneObject* Find(const std::string& path) const { return engine->activeScene()->FindPath(path); }
  ScreenRect RectOf(const std::string& path) const { return Find(path)->Find<UiRect>()->ComputeScreenRect(); }
};

}  // namespace gf::engine::testing
