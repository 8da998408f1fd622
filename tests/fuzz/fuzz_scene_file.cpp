// Scene and template files: any bytes must load or give one error line, never crash, hang or run out
// of memory. Every input is read both as a scene file and as a template file, with the game's own
// component types and the real asset folder, so the seeds (the levels, the templates) go deep.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/app_options.h"
#include "engine/app/engine_modules.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/data/data_module.h"
#include "engine/data/object_template.h"
#include "engine/data/scene_file_builder.h"
#include "engine/input/script_verbs.h"
#include "game/gatefire_setup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace gf::engine;

Engine& FuzzEngine() {
  static Engine* engine = [] {
    auto* e = new Engine(EngineConfig{.assetRoot = GF_ASSET_DIR, .echoLog = false});
    std::string error;
    if (!InstallDataModule(*e, error)) std::abort();
    InstallInputModule(*e);
    // The settings and analytics files of the services go to a private folder.
    std::string folder = (std::filesystem::temp_directory_path() / "gf-fuzz-XXXXXX").string();
    if (!mkdtemp(folder.data())) std::abort();
    AppOptions options;
    options.settingsPath = folder + "/settings.db";
    InstallEngineServices(*e, options);
    gf::game::SetUpGatefire(*e);
    return e;
  }();
  return *engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::MemoryFile file;
  Engine& engine = FuzzEngine();
  file.Set(data, size);
  fuzz::QuietStderr quiet;

  std::string error;
  {
    SceneFileBuilder builder(engine, SceneEntry{"fuzz", file.path()}, -1);
    while (builder.Step(error) < 1.f && error.empty()) {
    }
    std::unique_ptr<Scene> scene = builder.TakeScene();
  }
  error.clear();
  std::shared_ptr<ObjectTemplate> made = LoadObjectTemplate(engine, file.path(), error);
  if (!made == error.empty()) std::abort();  // exactly one of a template or an error
  return 0;
}
