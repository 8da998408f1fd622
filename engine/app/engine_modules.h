#pragma once
// Puts the engine's modules together for the program: the services (stored settings, haptics,
// analytics, social SDK), the component types of every engine module, and the frame systems in the
// order the frame needs them (input sources first, then what reads input).
#include <string>

namespace gf::engine {

class Engine;
struct AppOptions;

// Services and engine component types; before the game's own set-up.
void InstallEngineServices(Engine& engine, const AppOptions& options);
// Frame systems that read input or step the world; after the input sources were added.
bool InstallEngineSystems(Engine& engine, std::string& error);

}  // namespace gf::engine
