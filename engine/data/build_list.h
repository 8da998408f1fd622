#pragma once
// The build list: assets/build.json names the scene files in build order,
// {"scenes": ["scenes/logo.json", "scenes/loading.json", ...]}.
#include <string>
#include <vector>

#include "engine/core/scene_manager.h"

namespace gf::engine {

class Engine;

// Reads an asset path such as "build.json". Each scene's name is its file name without ".json".
bool ReadBuildList(Engine& engine, const std::string& path, std::vector<SceneEntry>& out, std::string& error);
// Reads it into the engine's scene manager.
bool LoadBuildList(Engine& engine, const std::string& path, std::string& error);

}  // namespace gf::engine
