#include "engine/app/app_setup.h"

#include <filesystem>

#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/engine_modules.h"
#include "engine/core/engine.h"
#include "engine/data/build_list.h"
#include "engine/data/data_module.h"
#include "engine/input/script_verbs.h"
#include "engine/input/scripted_input.h"

namespace gf::engine {

bool ResolveSceneChoice(const Engine& engine, const std::string& value, int sceneCount, SceneChoice& out,
                        std::string& error) {
  const std::string v = value.empty() ? "0" : value;
  const bool number =
      v.find_first_not_of("0123456789") == std::string::npos ||
      (v.size() > 1 && v[0] == '-' && v.find_first_not_of("0123456789", 1) == std::string::npos);
  if (number) {
    const long long index = std::strtoll(v.c_str(), nullptr, 10);
    if (index < 0 || index >= sceneCount) {
      error = "gatefire: --scene " + v + ": no such scene in the build (" +
              (sceneCount == 0 ? std::string("the build is empty")
                               : "indices 0.." + std::to_string(sceneCount - 1)) +
              ")";
      return false;
    }
    out.buildIndex = static_cast<int>(index);
    return true;
  }
  // A file from the command line is looked for where the command runs, then in the asset folder.
  std::error_code ec;
  if (std::filesystem::is_regular_file(v, ec)) {
    out.path = std::filesystem::absolute(v, ec).string();
    return true;
  }
  const auto& assets = const_cast<Engine&>(engine).assets();
  if (std::filesystem::is_regular_file(assets.Resolve(v), ec)) {
    out.path = v;
    return true;
  }
  error = "gatefire: --scene: no scene file '" + v + "' (and it is not a build index)";
  return false;
}

bool SetUpEngine(Engine& engine, const AppOptions& options, const AppHooks& hooks, std::string& error) {
  if (!InstallDataModule(engine, error)) {
    error = "gatefire: " + error;
    return false;
  }
  InstallInputModule(engine);
  InstallEngineServices(engine, options);
  engine.SetDebugDraw(options.debugDraw);
  // The game registers its types and its own script verbs before the script is read.
  if (hooks.setUp) hooks.setUp(engine, options);
  if (!LoadBuildList(engine, "build.json", error)) {
    error = "gatefire: " + error;
    return false;
  }
  if (!options.inputScript.empty()) {
    auto script = ScriptedInput::Load(options.inputScript, *engine.services().Get<ScriptVerbs>(), error);
    if (!script) return false;
    engine.AddSystem(std::move(script));
  }
  if (!InstallEngineSystems(engine, error)) return false;
  SceneChoice choice;
  if (!ResolveSceneChoice(engine, options.scene, engine.scenes().sceneCountInBuild(), choice, error))
    return false;
  const bool loaded = choice.path.empty() ? engine.scenes().LoadSceneNow(choice.buildIndex)
                                          : engine.scenes().LoadScenePathNow(choice.path);
  if (!loaded) {
    error.clear();  // the scene manager logged why
    return false;
  }
  return true;
}

}  // namespace gf::engine
