#pragma once
// One-line error reports of the physics module, prefixed "physics: ", into the world's log sink
// (PhysicsWorldDef::log). Internal to engine/physics.
#include <string_view>

#include "engine/core/log_sink.h"

namespace gf::engine {

void LogPhysics(const LogSink& log, std::string_view message);

}  // namespace gf::engine
