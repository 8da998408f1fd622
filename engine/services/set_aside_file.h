#pragma once

// Internal to the services module: moving a damaged file out of the way without losing it.

#include <chrono>
#include <filesystem>
#include <string>

namespace gf::engine {

struct SetAsideResult {
  std::filesystem::path newPath;  // empty when the file could not be moved
  std::string problem;
};

// Renames the regular file `path` (anything else is refused and left alone) to
// "<path>.corrupt-YYYYmmdd-HHMMSS" (local time of `now`), adding "-2", "-3", ... so an earlier set-aside file
// is never overwritten. SQLite's companions (-wal, -shm, -journal) move with it under the same new name, so a
// stale log is never replayed into a fresh file.
SetAsideResult SetAsideFile(const std::filesystem::path& path, std::chrono::system_clock::time_point now);

}  // namespace gf::engine
