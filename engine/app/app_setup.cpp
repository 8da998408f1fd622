#include "engine/app/app_setup.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/app/app.h"
#include "engine/app/app_options.h"
#include "engine/app/engine_modules.h"
#include "engine/core/engine.h"
#include "engine/data/build_list.h"
#include "engine/data/data_module.h"
#include "engine/input/input_recorder.h"
#include "engine/input/script_verbs.h"
#include "engine/input/scripted_input.h"
#include "engine/services/settings_store.h"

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

namespace {

// A replay run without --settings keeps its settings in a folder of its own, gone with the engine:
// playing a recording never touches the player's progress.
class ReplayScratchFolder {
 public:
  explicit ReplayScratchFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~ReplayScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

bool MakeScratchFolder(std::filesystem::path& folder, std::string& error) {
  std::string pattern = (std::filesystem::temp_directory_path() / "gatefire-replay-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    error = "gatefire: --input: cannot make a folder for the replay's settings in " +
            std::filesystem::temp_directory_path().string();
    return false;
  }
  folder = pattern;
  return true;
}

// The recorded settings, and nothing else, in the run's store.
void PutRecordedSettings(Engine& engine, const ScriptHeader& header) {
  SettingsStore* store = engine.services().Get<SettingsStore>();
  if (!store) return;
  for (const auto& [key, value] : store->All()) {
    bool kept = false;
    for (const auto& [k, v] : header.settings) kept = kept || k == key;
    if (!kept) store->DeleteKey(key);
  }
  for (const auto& [key, value] : header.settings) store->SetInt(key, value);
}

}  // namespace

bool SetUpEngine(Engine& engine, const AppOptions& given, const AppHooks& hooks, std::string& error) {
  // A recording says how its run began (seed, scene, settings); what the command line gives wins.
  AppOptions options = given;
  ScriptHeader header;
  if (!options.inputScript.empty() && !ScriptedInput::ReadHeader(options.inputScript, header, error))
    return false;
  if (header.scene && options.scene.empty()) options.scene = *header.scene;
  if (header.seed && !options.seedGiven) {
    options.seed = *header.seed;
    engine.Seed(options.seed);
  }
  if (header.recording && options.settingsPath.empty()) {
    std::filesystem::path folder;
    if (!MakeScratchFolder(folder, error)) return false;
    engine.services().Provide(std::make_shared<ReplayScratchFolder>(folder));
    options.settingsPath = (folder / "settings.db").string();
  }

  if (!InstallDataModule(engine, error)) {
    error = "gatefire: " + error;
    return false;
  }
  InstallInputModule(engine);
  InstallEngineServices(engine, options);
  if (header.recording) PutRecordedSettings(engine, header);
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
  // After every input source (the window, the bot, a script), before what reads input.
  if (!options.recordPath.empty()) {
    InputRecorderDef def{
        .path = options.recordPath, .seed = options.seed, .scene = options.scene, .dt = options.dt};
    if (header.dt && !options.dtGiven) def.dt = *header.dt;
    if (auto* store = engine.services().Get<SettingsStore>()) def.settings = store->All();
    auto recorder = InputRecorder::Open(def, error);
    if (!recorder) return false;
    engine.AddSystem(std::move(recorder));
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
