#pragma once
// Everything the game adds to an engine at start-up: its component types and assets, its
// input-script verbs and the services its flow reads. The program calls it from its set-up hook;
// scenario tests call it to run the real scenes in process.
namespace gf::engine {
class Engine;
}

namespace gf::game {

void SetUpGatefire(engine::Engine& engine);

}  // namespace gf::game
