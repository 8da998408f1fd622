// Settings paths that hold something other than our own file: the store must leave it exactly as it
// is, keep the game playing on settings in memory, and say so in one line naming the path and why.
// A readable file in a place the game may not write is read, and the player is told it will not be
// saved. Every case runs against a real thing on disk; as root, the permission cases run in a child
// that has dropped to the user nobody (root may read and write anything).
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/settings_store.h"
#include "tests/services/temp_folder.h"

namespace gf::engine {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

// What a store saw when it opened, in a form a child process can send back as text.
struct Opened {
  std::vector<std::string> log;
  bool persistent = false;
  int32_t level = -1;  // LevelToLoad as read
  bool wroteInMemory = false;
};

Opened OpenStore(const std::filesystem::path& path) {
  Opened o;
  SettingsStore store({.path = path, .log = [&o](std::string_view line) { o.log.emplace_back(line); }});
  o.persistent = store.IsPersistent();
  o.level = store.GetInt("LevelToLoad", -1);
  store.SetInt("HapticOn", 0);
  o.wroteInMemory = store.GetInt("HapticOn", 1) == 0;
  return o;
}

std::string Encode(const Opened& o) {
  std::string text = std::to_string(o.persistent) + "\n" + std::to_string(o.level) + "\n" +
                     std::to_string(o.wroteInMemory) + "\n";
  for (const auto& line : o.log) text += line + "\n";
  return text;
}

Opened Decode(const std::string& text) {
  Opened o;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line), o.persistent = line == "1";
  std::getline(in, line), o.level = std::stoi(line);
  std::getline(in, line), o.wroteInMemory = line == "1";
  while (std::getline(in, line)) o.log.push_back(line);
  return o;
}

// Opens the store as an ordinary user: in a child that drops to nobody when the test runs as root.
// Returns false (with the reason) when that is impossible.
bool OpenStoreAsPlayer(const std::filesystem::path& path, Opened& out, std::string& whyNot) {
  if (geteuid() != 0) {
    out = OpenStore(path);
    return true;
  }
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) {
    whyNot = "running as root and there is no user 'nobody' to drop to";
    return false;
  }
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(3);
    const std::string text = Encode(OpenStore(path));
    if (write(fds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    whyNot = "the child could not drop to nobody (status " + std::to_string(status) + ")";
    return false;
  }
  out = Decode(text);
  return true;
}

// Everything in a folder with its kind, mode and bytes, to show nothing was moved, made or changed.
std::string Snapshot(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat info {};
    lstat(entry.path().c_str(), &info);
    std::string e = entry.path().filename().string() + " mode " + std::to_string(info.st_mode) + " inode " +
                    std::to_string(info.st_ino);
    if (S_ISREG(info.st_mode))
      e += " bytes " + std::to_string(std::hash<std::string>{}(ReadFile(entry.path())));
    entries.push_back(e);
  }
  std::sort(entries.begin(), entries.end());
  std::string text;
  for (const auto& e : entries) text += e + "\n";
  return text;
}

void WriteGoodSettings(const std::filesystem::path& path, int32_t level) {
  SettingsStore store({.path = path});
  ASSERT_TRUE(store.SetInt("LevelToLoad", level));
}

struct NotOurs {
  const char* name;
  // Makes the thing at `path`; false with a reason to skip.
  std::function<bool(const std::filesystem::path& path, std::string& whyNot)> make;
  const char* reason;  // the log line is "settings: PATH REASON; settings are kept in memory ..."
  bool asPlayer;       // open as an ordinary user (the case means nothing to root)
};

const NotOurs kNotOurs[] = {
    {"device",
     [](const auto& path, std::string& whyNot) {
       // Our own device node (the null device's numbers), never the machine's /dev/null.
       if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return true;
       whyNot = std::string("cannot make a device node here (") + std::strerror(errno) + "); needs root";
       return false;
     },
     "is not a regular file (a device)", false},
    {"pipe", [](const auto& path, std::string&) { return mkfifo(path.c_str(), 0666) == 0; },
     "is not a regular file (a pipe)", false},
    {"folder",
     [](const auto& path, std::string&) {
       std::filesystem::create_directory(path);
       WriteFile(path / "keep.txt", "the player's own file");
       return true;
     },
     "is not a regular file (a folder)", false},
    {"link to nothing",
     [](const auto& path, std::string&) { return symlink("gone/settings.db", path.c_str()) == 0; },
     "is a link to nothing", false},
    {"file the player may not read",
     [](const auto& path, std::string&) {
       WriteGoodSettings(path, 7);
       return chmod(path.c_str(), 0000) == 0;
     },
     "cannot be read (Permission denied)", true},
};

class SettingsPathNotOurs : public ::testing::TestWithParam<NotOurs> {};

TEST_P(SettingsPathNotOurs, IsLeftUntouchedAndTheGamePlaysInMemory) {
  TempFolder folder;
  chmod(folder.Path().c_str(), 0777);  // nobody may look in and could write
  const auto path = folder / "settings.db";
  std::string whyNot;
  if (!GetParam().make(path, whyNot)) GTEST_SKIP() << whyNot;
  const std::string before = Snapshot(folder.Path());

  Opened o;
  if (GetParam().asPlayer) {
    if (!OpenStoreAsPlayer(path, o, whyNot)) GTEST_SKIP() << whyNot;
  } else {
    o = OpenStore(path);
  }
  EXPECT_EQ(Snapshot(folder.Path()), before) << "nothing moved, made or changed";
  ASSERT_EQ(o.log.size(), 1u);
  EXPECT_EQ(o.log[0], "settings: " + path.string() + " " + GetParam().reason +
                          "; settings are kept in memory for this run and will not be saved");
  EXPECT_FALSE(o.persistent);
  EXPECT_EQ(o.level, -1);
  EXPECT_TRUE(o.wroteInMemory) << "the game keeps playing on settings in memory";
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsPathNotOurs, ::testing::ValuesIn(kNotOurs), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
});

// A damaged database reached through a link: the link's target is not ours to move.
TEST(SettingsPathLink, ToADamagedFileIsNeitherFollowedAsideNorReplaced) {
  TempFolder folder;
  WriteFile(folder / "elsewhere.db", "not a database at all");
  ASSERT_EQ(symlink("elsewhere.db", (folder / "settings.db").c_str()), 0);
  const std::string before = Snapshot(folder.Path());
  const Opened o = OpenStore(folder / "settings.db");
  EXPECT_EQ(Snapshot(folder.Path()), before);
  ASSERT_EQ(o.log.size(), 1u);
  EXPECT_NE(o.log[0].find("it is not a regular file, so it is left where it is"), std::string::npos)
      << o.log[0];
  EXPECT_FALSE(o.persistent);
}

// The player's progress in a place the game may not write (a read-only folder; a read-only file):
// read, not lost, and the game says it will not be saved.
TEST(SettingsPathReadOnly, ProgressIsReadAndThePlayerToldItWillNotBeSaved) {
  struct Case {
    const char* name;
    mode_t folderMode, fileMode;
    bool fileOwnedByPlayer;
  };
  const Case cases[] = {{"read-only folder", 0555, 0644, true}, {"read-only file", 0777, 0444, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const auto path = folder / "settings.db";
    WriteGoodSettings(path, 5);
    if (c.fileOwnedByPlayer && geteuid() == 0) {
      if (const passwd* nobody = getpwnam("nobody")) {
        ASSERT_EQ(chown(path.c_str(), nobody->pw_uid, -1), 0);
      }
    }
    chmod(path.c_str(), c.fileMode);
    chmod(folder.Path().c_str(), c.folderMode);
    const std::string before = Snapshot(folder.Path());

    Opened o;
    std::string whyNot;
    const bool ran = OpenStoreAsPlayer(path, o, whyNot);
    chmod(folder.Path().c_str(), 0700);  // so the folder can be removed
    if (!ran) GTEST_SKIP() << whyNot;
    EXPECT_EQ(Snapshot(folder.Path()), before);
    EXPECT_EQ(o.level, 5) << "the stored progress is read";
    EXPECT_FALSE(o.persistent);
    ASSERT_EQ(o.log.size(), 1u);
    EXPECT_EQ(o.log[0].rfind("settings: " + path.string() + " cannot be written (", 0), 0u) << o.log[0];
    EXPECT_NE(o.log[0].find("read the settings from it, but progress will not be saved this run"),
              std::string::npos)
        << o.log[0];
  }
}

}  // namespace
}  // namespace gf::engine
