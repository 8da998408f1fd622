#pragma once
// Connects the game screens to the flow's seams: the start-on-press rule reads the running
// scene's game canvas from the UIManager, and the way into the store slides that scene's curtains
// and closes its unlock panel. Call once at start-up, after the flow's services are provided.
namespace gf::engine {
class Engine;
}

namespace gf::game {

void InstallScreenServices(engine::Engine& engine);

}  // namespace gf::game
