#pragma once
// One-line log output for the render module. The module does not depend on the core log, so the
// application may route these lines there by installing a sink; by default they go to stderr.
#include <functional>
#include <string_view>

namespace gf::engine {

using RenderLogSink = std::function<void(std::string_view line)>;

void SetRenderLogSink(RenderLogSink sink);
// Writes `line` as is; callers prefix it with their subsystem ("render: ...", "text: ...").
void RenderLog(std::string_view line);

}  // namespace gf::engine
