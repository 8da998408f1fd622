/*
 * Passes a log line to the installed sink, or prints it to stderr while the sink is empty.
 */
#include "engine/render/render_log.h"

#include <cstdio>
#include <utility>

namespace gf::engine {
namespace {
RenderLogSink& Sink() {
  static RenderLogSink sink;
  return sink;
}
}  // namespace

void SetRenderLogSink(RenderLogSink sink) {
  Sink() = std::move(sink);
}

void RenderLog(std::string_view line) {
  if (Sink()) {
    Sink()(line);
    return;
  }
  // The precision bounds the print, as a string_view need not end in a null.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace gf::engine
