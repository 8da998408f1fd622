#pragma once
// Start-up shared by the window and headless modes: engine modules, the game's set-up hook, the
// build list, the input script and the first scene.
#include <string>

namespace gf::engine {

class Engine;
struct AppHooks;
struct AppOptions;

// Returns false with one line in `error` (exit code 2): a bad asset folder, build list, input
// script or scene choice. A scene that fails to load has already logged its own line; `error`
// is then empty.
bool SetUpEngine(Engine& engine, const AppOptions& options, const AppHooks& hooks, std::string& error);

// `--scene` value -> a build index (digits) or a scene file. Empty means scene 0.
struct SceneChoice {
  int buildIndex = -1;
  std::string path;  // set when the choice is a file
};
bool ResolveSceneChoice(const Engine& engine, const std::string& value, int sceneCount, SceneChoice& out,
                        std::string& error);

}  // namespace gf::engine
