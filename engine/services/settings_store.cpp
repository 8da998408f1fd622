/*
 * Serves integer settings from a map and passes changes on to a database when there is one. The
 * constructor runs Open once, which settles the mode for the object's lifetime. With database_
 * set, SetInt and DeleteKey change the map first and then the file; with it null they change the
 * map alone and return false. Open tries its fallbacks in order: set a damaged file aside and
 * start a new one, then read without writing, then run on an empty map.
 */
#include "engine/services/settings_store.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/services/set_aside_file.h"
#include "engine/services/settings_database.h"

namespace gf::engine {
namespace {

std::filesystem::path HomeFolder() {
  // An empty HOME counts as unset. Next comes the user's passwd entry, and last the current
  // folder.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return ".";
}

}  // namespace

SettingsStore::SettingsStore(SettingsStoreDef def)
    : path_(def.path.empty() ? DefaultPath() : std::move(def.path)), log_(std::move(def.log)) {
  // Runs last because it needs both path_ and log_.
  Open();
}

// Defined here, where SettingsDatabase is a complete type; the header only declares it.
SettingsStore::~SettingsStore() = default;

std::filesystem::path SettingsStore::DefaultPath() {
  // The XDG rules say a relative XDG_DATA_HOME is to be ignored.
  std::filesystem::path dataHome;
  if (const char* xdg = std::getenv("XDG_DATA_HOME");
      xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    dataHome = xdg;
  } else {
    dataHome = HomeFolder() / ".local" / "share";
  }
  return dataHome / "gatefire" / "settings.db";
}

void SettingsStore::Open() {
  const std::string where = path_.string();
  constexpr const char* kInMemory = "; settings are kept in memory for this run and will not be saved";
  std::error_code ec;
  // A bare file name has no parent folder to create, and a folder that already exists is not an
  // error.
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), ec);
  if (ec) {
    Log("cannot create the folder for " + where + " (" + ec.message() + ")" + kInMemory);
    return;
  }

  SettingsDatabase::OpenResult opened = SettingsDatabase::Open(path_);
  if (opened.failure == SettingsDatabase::Failure::NotOurs) {
    // A device, a folder, a link to nothing, a file we may not read: not ours to move or replace.
    Log(where + " " + opened.problem + kInMemory);
    return;
  }
  if (opened.failure == SettingsDatabase::Failure::Corrupt) {
    const SetAsideResult aside = SetAsideFile(path_, std::chrono::system_clock::now());
    if (aside.newPath.empty()) {
      Log(where + " is unusable (" + opened.problem + ") and " + aside.problem + kInMemory);
      return;
    }
    Log(where + " is unusable (" + opened.problem + "); kept it as " + aside.newPath.string() +
        " and started with default settings");
    // The old file has moved away, so this normally creates a new database. It can fail too, so
    // its result goes through the same checks below.
    opened = SettingsDatabase::Open(path_);
  }
  // The existence test separates a file that cannot be written from one that could not be created;
  // the latter has nothing to read and goes on to the general failure below.
  if (opened.failure == SettingsDatabase::Failure::Unavailable && std::filesystem::exists(path_, ec)) {
    // A file we may read in a place we may not write: the player keeps their progress, unsaved.
    const std::string whyNotWritable = opened.problem;
    // This replaces `opened`, which is why the first problem was copied out for the log line.
    opened = SettingsDatabase::Open(path_, SettingsDatabase::Access::ReadOnly);
    if (opened.failure == SettingsDatabase::Failure::None) {
      Log(where + " cannot be written (" + whyNotWritable +
          "); read the settings from it, but progress will not be saved this run");
      LogSkippedKeys(opened.skippedKeys);
      values_ = std::move(opened.values);
      // database_ stays null, so the stored values can be read while SetInt reports false and
      // IsPersistent is false.
      return;
    }
  }
  // Also catches a failed read-only attempt and a second open that failed after the file was set
  // aside.
  if (opened.failure != SettingsDatabase::Failure::None) {
    Log("cannot open " + where + " (" + opened.problem + ")" + kInMemory);
    return;
  }
  LogSkippedKeys(opened.skippedKeys);
  database_ = std::move(opened.database);
  values_ = std::move(opened.values);
}

void SettingsStore::LogSkippedKeys(const std::vector<std::string>& keys) const {
  for (const std::string& key : keys)
    Log("ignoring stored key '" + key + "' in " + path_.string() + ": its value does not fit 32 bits");
}

int32_t SettingsStore::GetInt(std::string_view key, int32_t defaultValue) const {
  // The map compares with std::less<>, so the lookup takes the string_view without building a
  // std::string.
  const auto found = values_.find(key);
  return found == values_.end() ? defaultValue : found->second;
}

bool SettingsStore::SetInt(std::string_view key, int32_t value) {
  // The cache takes the value even if the disk refuses it, so this run stays consistent.
  const auto found = values_.find(key);
  // Only a new key needs its own std::string; changing a known one leaves the stored key alone.
  if (found == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    found->second = value;
  }
  if (!database_) return false;
  if (std::string problem = database_->Write(key, value); !problem.empty()) {
    Log("could not save '" + std::string(key) + "' to " + path_.string() + ": " + problem);
    return false;
  }
  return true;
}

bool SettingsStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

bool SettingsStore::DeleteKey(std::string_view key) {
  // Erases by iterator, and a key that is not in the map is simply passed over.
  if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
  if (!database_) return false;
  if (std::string problem = database_->Delete(key); !problem.empty()) {
    Log("could not delete '" + std::string(key) + "' from " + path_.string() + ": " + problem);
    return false;
  }
  // True for a key that was never stored as well, since a DELETE that matches no row still
  // succeeds.
  return true;
}

std::vector<std::pair<std::string, int32_t>> SettingsStore::All() const {
  // Returns copies in the map's order, so later changes to the store do not affect the list.
  return {values_.begin(), values_.end()};
}

void SettingsStore::Log(std::string_view message) const {
  std::string line = "settings: ";
  line += message;
  log_(line);
}

}  // namespace gf::engine
