/*
 * Feeds SettingsStore files it cannot use and checks that it moves them aside, logs one line and
 * carries on with an empty store that still saves. Each damage function leaves a bad file at the
 * path, the test opens a store on it, and a second store then reads back what the first one wrote.
 * The remaining tests cover two bad files in a row, the naming done by SetAsideFile, and single
 * bad rows, which are skipped while the file itself stays in use. Stores live in inner blocks
 * wherever a later step needs the file closed first.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/services/set_aside_file.h"
#include "engine/services/settings_store.h"
#include "tests/services/temp_folder.h"

namespace gf::engine {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// Changes the database behind the store's back, through a plain SQLite connection. sqlite3_open
// creates a missing file, which the cases that start from an empty folder rely on. A failed ASSERT
// leaves only this helper, so the calling test runs on, already marked as failed.
void RunSql(const std::filesystem::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // The message is allocated by SQLite and so must be freed by it; after a success it is still
  // null, which sqlite3_free accepts.
  sqlite3_free(error);
  sqlite3_close(db);
}

// A genuine settings file big enough to span many pages, closed cleanly.
void WriteManyPageSettings(const std::filesystem::path& path) {
  // The store is destroyed when this function returns, so callers can read, cut or overwrite the
  // file with no connection open on it.
  SettingsStore store({.path = path});
  for (int i = 0; i < 400; ++i) store.SetInt("a-rather-long-key-to-fill-pages-" + std::to_string(i), i);
}

// Finds the main files that were set aside and leaves out their -wal and -shm companions, so one
// rescued database counts once. Directory order is unspecified, hence the sort.
std::vector<std::filesystem::path> SetAsideFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos) {
      found.push_back(entry.path());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

struct CorruptCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> damage;
  const char* problemMentions;  // part of the log line that names the problem
};

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string RandomBytes(size_t count) {
  std::mt19937 random(12345);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
  return bytes;
}

// Each row pairs a way to spoil the file with words the log line must contain. The rows go from
// files SQLite cannot recognise, through damaged pages behind a good header, to sound databases
// whose tables or version are not the expected ones.
const CorruptCase kCorruptCases[] = {
    {"garbage bytes", [](const auto& path) { WriteFile(path, RandomBytes(8192)); }, "not a database"},
    {"text file", [](const auto& path) { WriteFile(path, "LevelToLoad=3\nHapticOn=1\n"); }, "not a database"},
    {"damaged header",
     [](const auto& path) {
       WriteManyPageSettings(path);
       std::string bytes = ReadFile(path);
       // A SQLite file begins with a 16-byte signature. The replacement is also 16 bytes long, so
       // the length and all later offsets stay the same and only the signature is wrong.
       bytes.replace(0, 16, "NotSQLiteAtAll!!");
       WriteFile(path, bytes);
     },
     "not a database"},
    {"truncated file",
     [](const auto& path) {
       WriteManyPageSettings(path);
       // The signature survives in the first half, but the pages that the header and tables refer
       // to in the second half are gone.
       std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
     },
     "malformed"},
    {"damaged table page",
     [](const auto& path) {
       WriteManyPageSettings(path);
       std::string bytes = ReadFile(path);
       // Overwrites every seventh byte from offset 4104 up to 12288. The first 4096 bytes stay
       // intact, so the file still opens as a database and the damage shows only when later
       // content is read. The file must be longer than 12288 bytes, which the 400 long keys see
       // to.
       for (size_t i = 4096 + 8; i < 4096 * 3; i += 7) bytes[i] = static_cast<char>(0xA5);
       WriteFile(path, bytes);
     },
     "malformed"},
    {"other game's database",
     [](const auto& path) { RunSql(path, "CREATE TABLE scores (player TEXT, points INTEGER);"); },
     "wrong schema"},
    {"settings table of another shape",
     [](const auto& path) {
       RunSql(path, "CREATE TABLE settings (name TEXT, amount REAL); PRAGMA user_version = 1;");
     },
     "wrong schema"},
    {"newer schema version",
     [](const auto& path) {
       WriteManyPageSettings(path);
       RunSql(path, "PRAGMA user_version = 9;");
     },
     "wrong schema"},
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const CorruptCase& c, std::ostream* out) {
  *out << c.name;
}

class SettingsRecovery : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(SettingsRecovery, SetsTheFileAsideAndStartsWithDefaults) {
  TempFolder folder;
  const auto path = folder / "settings.db";
  GetParam().damage(path);
  const bool wasFile = std::filesystem::is_regular_file(path);
  // The bytes have to be read before the store is built, because its constructor moves the file
  // away.
  const std::string damagedBytes = wasFile ? ReadFile(path) : "";

  std::vector<std::string> log;
  {
    SettingsStore store({.path = path, .log = [&log](std::string_view line) { log.emplace_back(line); }});
    // This is an ASSERT because the checks below index log[0].
    ASSERT_EQ(log.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(log[0].rfind("settings: " + path.string(), 0), 0u) << log[0];
    EXPECT_NE(log[0].find(GetParam().problemMentions), std::string::npos) << log[0];
    EXPECT_TRUE(store.IsPersistent()) << log[0];
    EXPECT_TRUE(store.All().empty());
    EXPECT_EQ(store.GetInt("HapticOn", 1), 1);
    // Writes to the fresh file, and the reopened store below looks for this value.
    EXPECT_TRUE(store.SetInt("LevelToLoad", 4));
  }

  const auto aside = SetAsideFiles(folder.Path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_NE(log[0].find(aside[0].string()), std::string::npos) << "the line names where the file went";
  if (wasFile) {
    EXPECT_TRUE(ReadFile(aside[0]) == damagedBytes) << "the damaged file is kept as it was";
  }

  log.clear();
  SettingsStore reopened({.path = path, .log = [&log](std::string_view line) { log.emplace_back(line); }});
  EXPECT_EQ(reopened.GetInt("LevelToLoad", 0), 4);
  // GoogleTest evaluates the streamed message only on failure, so front() is not called on an
  // empty log.
  EXPECT_TRUE(log.empty()) << "the fresh file is healthy: " << log.front();
}

// GoogleTest accepts only letters, digits and underscores in these names, so "other game's
// database" becomes other_game_s_database.
INSTANTIATE_TEST_SUITE_P(Kinds, SettingsRecovery, ::testing::ValuesIn(kCorruptCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// A second damaged file in the same second must not replace the first one set aside, and the old
// file's write-ahead log goes with it (replayed into a fresh file it would corrupt it).
TEST(SettingsRecoveryRepeated, KeepsEverySetAsideFileAndItsLog) {
  TempFolder folder;
  const auto path = folder / "settings.db";
  WriteFile(path, "first broken file");
  WriteFile(folder / "settings.db-wal", "stale log of the first file");
  { SettingsStore store({.path = path}); }
  // Removes the fresh database the first store put in place, so that the next open meets a second
  // broken file.
  std::filesystem::remove(path);
  WriteFile(path, "second broken file");
  { SettingsStore store({.path = path}); }

  const auto aside = SetAsideFiles(folder.Path());
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents = {ReadFile(aside[0]), ReadFile(aside[1])};
  // Sorting the contents keeps the comparison independent of which file got which name.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first broken file", "second broken file"}));
  const auto& firstAside = ReadFile(aside[0]) == "first broken file" ? aside[0] : aside[1];
  EXPECT_EQ(ReadFile(firstAside.string() + "-wal"), "stale log of the first file");
}

// Passes a fixed time in, so the expected name does not depend on the clock.
TEST(SetAsideFile, NamesTheFileByLocalTimeAndCountsUpWhenTaken) {
  TempFolder folder;
  const auto path = folder / "settings.db";
  std::tm local{};
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March and the date part comes out as
  // 20240309.
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 9;
  local.tm_hour = 7;
  local.tm_min = 5;
  local.tm_sec = 3;
  // A negative value lets mktime work out whether daylight saving applies in the local zone.
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));

  const std::string expected = path.string() + ".corrupt-20240309-070503";
  // Each round puts a new file at the same path and moves it with the same time. The plain name is
  // free at first, then taken, which leads to -2 and then -3. Reading the contents back shows that
  // no earlier file was replaced.
  for (const std::string& suffix : {std::string(), std::string("-2"), std::string("-3")}) {
    WriteFile(path, "bad" + suffix);
    const SetAsideResult result = SetAsideFile(path, when);
    EXPECT_EQ(result.newPath, std::filesystem::path(expected + suffix)) << result.problem;
    EXPECT_EQ(ReadFile(expected + suffix), "bad" + suffix);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace gf::engine

namespace gf::engine {
namespace {

// One bad row (written by hand or by another tool) must not cost the player the other settings.
TEST(SettingsRecoveryRows, ValueBeyond32BitsIsSkippedAndTheRestKept) {
  testing::TempFolder folder;
  const auto path = folder / "settings.db";
  {
    SettingsStore store({.path = path});
    store.SetInt("LevelToLoad", 12);
  }
  // The first value is 2 to the power 40, far above the int32_t range, and the second is one below
  // its minimum, so both ends are tested.
  RunSql(path, "INSERT INTO settings VALUES ('Huge', 1099511627776), ('Low', -2147483649);");

  std::vector<std::string> log;
  SettingsStore store({.path = path, .log = [&log](std::string_view line) { log.emplace_back(line); }});
  EXPECT_EQ(store.GetInt("LevelToLoad", 0), 12);
  EXPECT_FALSE(store.HasKey("Huge"));
  EXPECT_FALSE(store.HasKey("Low"));
  // Two lines for two bad rows; the good row adds none.
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NE(log[0].find("'Huge'"), std::string::npos) << log[0];
  EXPECT_TRUE(SetAsideFiles(folder.Path()).empty());
  EXPECT_TRUE(store.SetInt("Huge", 1));  // the key is usable again
}

}  // namespace
}  // namespace gf::engine
