#include "engine/core/log.h"

#include <cstdio>

namespace gf::engine {

void Log::Write(std::string_view line) {
  if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  if (lines_.size() >= kMaxKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kMaxKeptLines / 10);
  lines_.emplace_back(line);
}

}  // namespace gf::engine
