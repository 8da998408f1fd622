#pragma once
// Benchmarks play with a settings database of their own in /tmp: it goes when they end, with the
// log and index files SQLite keeps beside it.
#include <filesystem>
#include <string>
#include <system_error>

namespace gf::bench {

inline void RemoveSettingsDatabase(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ignored);
}

}  // namespace gf::bench
