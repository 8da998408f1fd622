#include "engine/services/settings_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

namespace gf::engine {
namespace {

// Bumped when the table layout changes; a file with another number is not ours to read.
constexpr int kSchemaVersion = 1;

constexpr const char* kCreateSchema =
    "BEGIN;"
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) STRICT, WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

struct StepError {
  SettingsDatabase::Failure failure = SettingsDatabase::Failure::None;
  std::string problem;
  explicit operator bool() const { return failure != SettingsDatabase::Failure::None; }
};

SettingsDatabase::Failure Classify(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
      return SettingsDatabase::Failure::Corrupt;
    default:
      return SettingsDatabase::Failure::Unavailable;
  }
}

StepError SqliteError(sqlite3* db, int code, std::string_view doing) {
  std::string problem(doing);
  problem += ": ";
  problem += db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  return {Classify(code), std::move(problem)};
}

StepError Corrupt(std::string problem) {
  return {SettingsDatabase::Failure::Corrupt, std::move(problem)};
}

// Runs a query and collects its first column as text; for the PRAGMAs and schema checks.
StepError QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>& out) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (code != SQLITE_OK) return SqliteError(db, code, sql);
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  sqlite3_finalize(statement);
  if (code != SQLITE_DONE) return SqliteError(db, code, sql);
  return {};
}

StepError CheckIntegrity(sqlite3* db) {
  std::vector<std::string> report;
  if (StepError error = QueryTexts(db, "PRAGMA quick_check", report)) return error;
  if (report.size() == 1 && report[0] == "ok") return {};
  return Corrupt("integrity check failed: " + (report.empty() ? std::string("no answer") : report[0]));
}

// A file with nothing in it is new and gets the table; anything else must already be our layout.
StepError CheckSchema(sqlite3* db, bool& isNew) {
  std::vector<std::string> version, objects;
  if (StepError error = QueryTexts(db, "PRAGMA user_version", version)) return error;
  if (StepError error = QueryTexts(db, "SELECT name FROM sqlite_schema", objects)) return error;
  const int fileVersion = version.empty() ? 0 : std::stoi(version[0]);
  isNew = objects.empty() && fileVersion == 0;
  if (isNew) return {};
  if (fileVersion != kSchemaVersion) {
    return Corrupt("wrong schema: version " + std::to_string(fileVersion) + ", expected " +
                   std::to_string(kSchemaVersion));
  }
  std::vector<std::string> columns;
  if (StepError error = QueryTexts(
          db, "SELECT name || ' ' || type || ' ' || pk FROM pragma_table_info('settings') ORDER BY cid",
          columns)) {
    return error;
  }
  const std::vector<std::string> expected = {"key TEXT 1", "value INTEGER 0"};
  if (columns != expected) {
    return Corrupt(columns.empty() ? "wrong schema: no settings table"
                                   : "wrong schema: settings table has other columns");
  }
  return {};
}

StepError CreateSchema(sqlite3* db) {
  char* message = nullptr;
  const int code = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, &message);
  if (code == SQLITE_OK) return {};
  StepError error{Classify(code),
                  std::string("creating the settings table: ") + (message ? message : sqlite3_errstr(code))};
  sqlite3_free(message);
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return error;
}

StepError ReadRows(sqlite3* db, SettingsDatabase::OpenResult& result) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &statement, nullptr);
  if (code != SQLITE_OK) return SqliteError(db, code, "reading the settings");
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, 0));
    std::string key(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
    const sqlite3_int64 value = sqlite3_column_int64(statement, 1);
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
      result.skippedKeys.push_back(std::move(key));
      continue;
    }
    result.values[std::move(key)] = static_cast<int32_t>(value);
  }
  sqlite3_finalize(statement);
  if (code != SQLITE_DONE) return SqliteError(db, code, "reading the settings");
  return {};
}

// Problems SQLite cannot name well: something other than a plain file at the path, or a file we may
// not read. Neither is ours to move, so they are never reported as Corrupt.
StepError CheckFileOnDisk(const std::filesystem::path& path) {
  std::error_code ec;
  const auto linkStatus = std::filesystem::symlink_status(path, ec);
  if (!std::filesystem::exists(linkStatus)) return {};
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return {SettingsDatabase::Failure::NotOurs, "is a link to nothing"};
  if (!std::filesystem::is_regular_file(status)) {
    const char* kind = std::filesystem::is_directory(status) ? "a folder"
                       : std::filesystem::is_character_file(status) || std::filesystem::is_block_file(status)
                           ? "a device"
                       : std::filesystem::is_fifo(status) ? "a pipe"
                                                          : "not a plain file";
    return {SettingsDatabase::Failure::NotOurs, std::string("is not a regular file (") + kind + ")"};
  }
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return {SettingsDatabase::Failure::NotOurs,
            "cannot be read (" + std::generic_category().message(errno) + ")"};
  // Checked here, not left to SQLite: on a file without a header SQLite deletes a -wal beside it,
  // and that log belongs with the damaged file when it is set aside.
  static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its terminating zero
  char header[sizeof kHeader] = {};
  file.read(header, sizeof header);
  if (file.gcount() == 0) return {};  // an empty file is a new database
  if (file.gcount() != sizeof header || !std::equal(header, header + sizeof header, kHeader)) {
    return Corrupt("file is not a database (no SQLite header)");
  }
  return {};
}

// A file: URI for a read-only open; '%', '?' and '#' would otherwise end or change the path.
std::string ReadOnlyUri(const std::filesystem::path& path, bool immutable) {
  std::string uri = "file:";
  for (const char c : std::filesystem::absolute(path).string()) {
    if (c == '%' || c == '?' || c == '#' || static_cast<unsigned char>(c) < 0x20) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

}  // namespace

SettingsDatabase::OpenResult SettingsDatabase::Open(const std::filesystem::path& path, Access access) {
  OpenResult result;
  auto fail = [&result](StepError error) {
    result.database.reset();
    result.values.clear();
    result.skippedKeys.clear();
    result.failure = error.failure;
    result.problem = std::move(error.problem);
    return std::move(result);
  };
  if (StepError error = CheckFileOnDisk(path)) return fail(std::move(error));
  const bool readOnly = access == Access::ReadOnly;

  std::unique_ptr<SettingsDatabase> database(new SettingsDatabase());
  int code = SQLITE_OK;
  if (readOnly) {
    // With no log waiting to be replayed the file is complete and is read as immutable, so SQLite
    // makes no -wal or -shm beside it. A waiting log must be read too, and needs its -shm.
    std::error_code ec;
    const bool logWaiting = std::filesystem::exists(path.native() + "-wal", ec);
    code = sqlite3_open_v2(ReadOnlyUri(path, !logWaiting).c_str(), &database->db_,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  } else {
    code = sqlite3_open_v2(path.c_str(), &database->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  sqlite3* db = database->db_;
  if (code != SQLITE_OK) return fail(SqliteError(db, code, "opening"));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // SQLite quietly opens a file it may not write read-only; that is not a store that can save.
  if (!readOnly && sqlite3_db_readonly(db, "main") == 1)
    return fail({Failure::Unavailable, "the file is read-only"});

  // Only reads until the file is known to be ours, so a file that is set aside keeps its bytes.
  if (StepError error = CheckIntegrity(db)) return fail(std::move(error));
  bool isNew = false;
  if (StepError error = CheckSchema(db, isNew)) return fail(std::move(error));
  if (readOnly) {
    if (!isNew)
      if (StepError error = ReadRows(db, result)) return fail(std::move(error));
    return result;
  }

  // WAL + synchronous=FULL: a commit returns only after the log is synced, so it survives power loss.
  std::vector<std::string> ignored;
  if (StepError error = QueryTexts(db, "PRAGMA journal_mode = WAL", ignored)) return fail(std::move(error));
  if (StepError error = QueryTexts(db, "PRAGMA synchronous = FULL", ignored)) return fail(std::move(error));
  if (isNew) {
    if (StepError error = CreateSchema(db)) return fail(std::move(error));
  }
  if (StepError error = ReadRows(db, result)) return fail(std::move(error));

  code = sqlite3_prepare_v3(db,
                            "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                            "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                            -1, SQLITE_PREPARE_PERSISTENT, &database->upsert_, nullptr);
  if (code != SQLITE_OK) return fail(SqliteError(db, code, "preparing the write"));
  code = sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                            &database->delete_, nullptr);
  if (code != SQLITE_OK) return fail(SqliteError(db, code, "preparing the delete"));

  result.database = std::move(database);
  return result;
}

SettingsDatabase::~SettingsDatabase() {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(delete_);
  sqlite3_close_v2(db_);
}

namespace {

// Keys are always bound, never spliced into the SQL text. An empty view may carry a null pointer,
// which SQLite would store as NULL, so it is bound as "".
void BindKey(sqlite3_stmt* statement, std::string_view key) {
  assert(key.size() < static_cast<size_t>(std::numeric_limits<int>::max()) && "settings: key too long");
  sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()),
                    SQLITE_TRANSIENT);
}

}  // namespace

std::string SettingsDatabase::Write(std::string_view key, int32_t value) {
  BindKey(upsert_, key);
  sqlite3_bind_int(upsert_, 2, value);
  return Run(upsert_);
}

std::string SettingsDatabase::Delete(std::string_view key) {
  BindKey(delete_, key);
  return Run(delete_);
}

std::string SettingsDatabase::Run(sqlite3_stmt* statement) {
  const int code = sqlite3_step(statement);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (code == SQLITE_DONE) return {};
  return sqlite3_errmsg(db_);
}

}  // namespace gf::engine
