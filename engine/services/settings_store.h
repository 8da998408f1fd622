#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log_sink.h"

namespace gf::engine {

class SettingsDatabase;

struct SettingsStoreDef {
  // Empty means SettingsStore::DefaultPath(); the --settings option fills it.
  std::filesystem::path path = {};
  LogSink log = {};
};

// The player's stored settings: 32-bit integers by text key, kept in one SQLite file.
//
// Reads come from an in-memory copy (game code reads some keys every frame); every write is its own
// transaction and has reached the disk when SetInt returns, so it survives a crash or power loss.
// Opening never fails, and never touches what is not a settings file: a damaged database (a regular
// file) is set aside and the store starts empty; a readable file in a place that cannot be written is
// read and kept in memory; anything else at the path (a device, a folder, a file we may not read, a
// link to nothing) is left alone and the store runs in memory. Each case logs one "settings: " line.
// Main thread only.
class SettingsStore {
 public:
  explicit SettingsStore(SettingsStoreDef def = {});
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // $XDG_DATA_HOME/gatefire/settings.db, else ~/.local/share/gatefire/settings.db.
  static std::filesystem::path DefaultPath();

  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  // True once the value is on disk; false when it is held in memory only (in-memory store, or the
  // write failed, which is logged). Either way later reads in this run see the value.
  bool SetInt(std::string_view key, int32_t value);
  bool HasKey(std::string_view key) const;
  // Same result rule as SetInt; deleting a missing key is not an error.
  bool DeleteKey(std::string_view key);
  // Every key with its value, sorted by key (byte order).
  std::vector<std::pair<std::string, int32_t>> All() const;

  // False when running in memory because the file could not be opened or created.
  bool IsPersistent() const { return database_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  void Open();
  void LogSkippedKeys(const std::vector<std::string>& keys) const;
  void Log(std::string_view message) const;

  std::filesystem::path path_;
  LogSink log_;
  std::unique_ptr<SettingsDatabase> database_;
  std::map<std::string, int32_t, std::less<>> values_;
};

}  // namespace gf::engine
