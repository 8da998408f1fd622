/*
 * Checks the ordinary life of a settings store: defaults, writes, deletes, reopening, unusual
 * keys, and where its file lives. Persistence is shown by writing through one store and reading
 * through another on the same path, once with the writer in a child process that exits without
 * closing. When no file can be made, the store must keep working from memory and report each write
 * as not saved. The default path depends on environment variables, so its fixture saves them and
 * puts them back.
 */
#include "engine/services/settings_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "tests/services/temp_folder.h"

namespace gf::engine {
namespace {

using testing::TempFolder;

// The sink holds a pointer to this object, so a capture must stay where it is and outlive the
// store that logs to it. The tests declare it before the store, which makes it the last of the two
// to be destroyed.
struct LogCapture {
  std::vector<std::string> lines;
  LogSink Sink() {
    return [this](std::string_view line) { lines.emplace_back(line); };
  }
};

TEST(SettingsStore, AnswersDefaultsThenKeepsWritesAcrossReopen) {
  TempFolder folder;
  const auto path = folder / "settings.db";
  LogCapture log;
  {
    SettingsStore store({.path = path, .log = log.Sink()});
    ASSERT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("HapticOn", 1), 1);
    EXPECT_FALSE(store.HasKey("HapticOn"));
    EXPECT_TRUE(store.SetInt("LevelToLoad", 41));
    EXPECT_TRUE(store.SetInt("LevelToLoad", 42));  // overwrite, not a second row
    EXPECT_TRUE(store.SetInt("gunToPreview", -1));
    EXPECT_TRUE(store.SetInt("Max", std::numeric_limits<int32_t>::max()));
    EXPECT_TRUE(store.SetInt("Min", std::numeric_limits<int32_t>::min()));
    EXPECT_TRUE(store.SetInt("Doomed", 5));
    EXPECT_TRUE(store.DeleteKey("Doomed"));
    // Deleting a key that does not exist counts as success.
    EXPECT_TRUE(store.DeleteKey("NeverThere"));
    EXPECT_FALSE(store.HasKey("Doomed"));
  }
  SettingsStore reopened({.path = path, .log = log.Sink()});
  EXPECT_EQ(reopened.GetInt("LevelToLoad", 0), 42);
  EXPECT_EQ(reopened.GetInt("Doomed", 99), 99);
  const std::vector<std::pair<std::string, int32_t>> expected = {
      {"LevelToLoad", 42},
      {"Max", std::numeric_limits<int32_t>::max()},
      {"Min", std::numeric_limits<int32_t>::min()},
      {"gunToPreview", -1},  // byte order: lower case after upper case
  };
  // All() must return the keys in sorted order, whatever order they were written in, and without
  // the deleted one.
  EXPECT_EQ(reopened.All(), expected);
  EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// A child process writes and ends without closing anything; a new process must still see the writes.
TEST(SettingsStore, WritesSurviveAProcessThatNeverClosedTheFile) {
  TempFolder folder;
  const auto path = folder / "settings.db";
  // The fork comes before either process opens the database, as a SQLite connection must not be
  // carried across a fork.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto* store = new SettingsStore({.path = path});  // leaked on purpose: no close, no checkpoint
    const bool written = store->SetInt("LevelToLoad", 7) && store->SetInt("HapticOn", 0);
    // _exit skips destructors and exit handlers, so the child also runs none of the test
    // framework's shutdown. Its exit code is how the parent learns whether both writes succeeded.
    _exit(written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The child must have ended before the parent opens the file, so the parent sees what was left
  // behind by a process that is gone.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  SettingsStore store({.path = path});
  EXPECT_EQ(store.GetInt("LevelToLoad", 0), 7);
  EXPECT_EQ(store.GetInt("HapticOn", 1), 0);
}

TEST(SettingsStore, SqlLookingAndOddKeysAreJustKeys) {
  // The key with a NUL byte needs its length given, since a plain literal would stop at the NUL: 8
  // letters, the NUL and 3 more letters make 12.
  const std::vector<std::string> keys = {
      "a'); DROP TABLE settings;--",
      "' OR '1'='1",
      "\"; DELETE FROM settings; --",
      "",
      std::string("embedded\0nul", 12),
      "ünïcødé 鍵",
      "ShotGunisUnlocked",
  };
  TempFolder folder;
  const auto path = folder / "settings.db";
  {
    SettingsStore store({.path = path});
    // Each key stores its own index, so two keys that were mixed up or cut to the same text would
    // show as a wrong value.
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(store.SetInt(keys[i], static_cast<int32_t>(i)));
  }
  SettingsStore store({.path = path});
  // An equal count shows that no key was lost or merged with another, and that no extra row
  // appeared.
  ASSERT_EQ(store.All().size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<int32_t>(i)) << "key #" << i;
  }
  EXPECT_FALSE(store.HasKey("embedded"));  // the NUL byte is part of the key, not its end
}

// Neither of the two parent folders exists beforehand, so the store has to create both before it
// can open the file.
TEST(SettingsStore, CreatesMissingFolders) {
  TempFolder folder;
  const auto path = folder / "deep" / "er" / "settings.db";
  SettingsStore store({.path = path});
  EXPECT_TRUE(store.IsPersistent());
  EXPECT_TRUE(store.SetInt("k", 1));
  EXPECT_TRUE(std::filesystem::exists(path));
}

// Root can write anywhere, so the unwritable folder is one whose parent is a plain file.
TEST(SettingsStore, UnwritableFolderRunsInMemoryAndSaysSo) {
  TempFolder folder;
  testing::WriteFile(folder / "plain-file", "x");
  const auto path = folder / "plain-file" / "gatefire" / "settings.db";
  LogCapture log;
  SettingsStore store({.path = path, .log = log.Sink()});
  EXPECT_FALSE(store.IsPersistent());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].rfind("settings: ", 0), 0u) << log.lines[0];
  EXPECT_NE(log.lines[0].find(path.string()), std::string::npos) << log.lines[0];
  EXPECT_NE(log.lines[0].find("in memory"), std::string::npos) << log.lines[0];

  EXPECT_FALSE(store.SetInt("LevelToLoad", 3));  // not saved ...
  EXPECT_EQ(store.GetInt("LevelToLoad", 0), 3);  // ... but the game still sees it
  EXPECT_EQ(log.lines.size(), 1u);               // and no line per write
}

// Environment variables belong to the whole process, so each test must hand them back unchanged to
// the tests that run after it.
class SettingsDefaultPath : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both values are saved before HOME is replaced; saving afterwards would restore the test's
    // own value.
    Save("XDG_DATA_HOME", savedXdg_);
    Save("HOME", savedHome_);
    setenv("HOME", "/home/player", 1);
  }
  void TearDown() override {
    Restore("XDG_DATA_HOME", savedXdg_);
    Restore("HOME", savedHome_);
  }

 private:
  // An empty optional records that the variable was not set at all, which Restore needs to tell
  // apart from a variable set to an empty text. The value is copied because a later setenv may
  // invalidate the pointer from getenv.
  static void Save(const char* name, std::optional<std::string>& into) {
    if (const char* value = std::getenv(name)) into = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::optional<std::string> savedXdg_, savedHome_;
};

// Only the absolute path is followed; the other three cases fall back to the folder under the HOME
// that SetUp chose.
TEST_F(SettingsDefaultPath, FollowsXdgDataHomeElseHome) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* expected;
  };
  const Case cases[] = {
      {"/data/xdg", "/data/xdg/gatefire/settings.db"},
      {nullptr, "/home/player/.local/share/gatefire/settings.db"},
      {"", "/home/player/.local/share/gatefire/settings.db"},
      {"relative/dir", "/home/player/.local/share/gatefire/settings.db"},  // ignored as XDG requires
  };
  for (const Case& c : cases) {
    if (c.xdg) {
      // The last argument makes setenv replace a value left by the previous case.
      setenv("XDG_DATA_HOME", c.xdg, 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(SettingsStore::DefaultPath(), std::filesystem::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace gf::engine
