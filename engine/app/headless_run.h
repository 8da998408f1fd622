#pragma once
// The headless frame loop: fixed frame time, as fast as the machine allows, with the state dump at
// the end (--dump FILE) and every K frames (--dump-every K: FILE with ".K" before ".json").
namespace gf::engine {

class Engine;
struct AppOptions;

// Returns the exit code: 0, or 2 when a dump cannot be written.
int RunHeadless(Engine& engine, const AppOptions& options);

}  // namespace gf::engine
