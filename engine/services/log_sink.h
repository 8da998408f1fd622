#pragma once

#include <functional>
#include <string_view>

namespace gf::engine {

// Where a service writes its log lines (each already carries its "subsystem: " prefix).
// The engine's log plugs in here; an empty sink drops the lines.
using LogSink = std::function<void(std::string_view line)>;

}  // namespace gf::engine
