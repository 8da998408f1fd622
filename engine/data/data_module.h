#pragma once
// Sets up the data module on an engine: the template asset loader, the scene file loader behind
// the scene manager, the layer names (from assets/layers.json when it exists) and the dump sections.
#include <string>

namespace gf::engine {

class Engine;

// Returns false (with `error`) only when assets/layers.json exists but cannot be read.
bool InstallDataModule(Engine& engine, std::string& error);

}  // namespace gf::engine
