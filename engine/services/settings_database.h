#pragma once

// Internal to the services module: the SQLite file behind SettingsStore.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace gf::engine {

class SettingsDatabase {
 public:
  enum class Failure {
    None,
    Corrupt,      // a regular file that is not a settings database we can use: set it aside
    NotOurs,      // something we must leave alone: a device, a folder, a file we may not read
    Unavailable,  // the file cannot be opened or created (folder not writable, I/O error)
  };
  enum class Access {
    ReadWrite,  // creates the file and its table when missing
    ReadOnly,   // reads what is there; for a file in a place we may not write
  };

  struct OpenResult {
    std::unique_ptr<SettingsDatabase> database;  // set when failure is None
    Failure failure = Failure::None;
    std::string problem;  // what went wrong, for the log line
    std::map<std::string, int32_t, std::less<>> values;
    std::vector<std::string> skippedKeys;  // rows whose value does not fit 32 bits
  };

  // Opens or creates the file, checks it and reads every row. WAL journal, synchronous=FULL.
  // Read-only, the result carries the rows but no database to write to.
  static OpenResult Open(const std::filesystem::path& path, Access access = Access::ReadWrite);

  ~SettingsDatabase();
  SettingsDatabase(const SettingsDatabase&) = delete;
  SettingsDatabase& operator=(const SettingsDatabase&) = delete;

  // Each call is one committed, synced transaction. An empty string means success, else the problem.
  std::string Write(std::string_view key, int32_t value);
  std::string Delete(std::string_view key);

 private:
  SettingsDatabase() = default;
  std::string Run(sqlite3_stmt* statement);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
};

}  // namespace gf::engine
