/*
 * Passes a line to the wired function, or to stderr when none is set.
 */
#include "engine/core/log_sink.h"

#include <cstdio>

namespace gf::engine {

void LogSink::operator()(std::string_view line) const {
  if (write_) {
    write_(line);
    return;
  }
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace gf::engine
