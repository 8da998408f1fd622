#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/services/settings_store.h"
#include "tests/services/temp_folder.h"

namespace gf::engine {
namespace {

std::string KeyFor(int round, int32_t i) {
  return "round" + std::to_string(round) + "/key" + std::to_string(i);
}

// Child: writes key i = i for ever, telling the parent about each write once SetInt has returned.
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& path, int round, int reportFd) {
  SettingsStore store({.path = path});
  for (int32_t i = 0;; ++i) {
    if (!store.SetInt(KeyFor(round, i), i)) _exit(2);
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(3);
  }
}

// Reads whole reports until `wanted` arrived or the pipe closed; returns the ones read.
std::vector<int32_t> ReadReports(int fd, size_t wanted) {
  std::vector<int32_t> reports;
  int32_t value = 0;
  while (reports.size() < wanted) {
    const ssize_t got = read(fd, &value, sizeof value);
    if (got == sizeof value) {
      reports.push_back(value);
    } else if (got == 0 || (got < 0 && errno != EINTR)) {
      break;  // the writer is gone; a partial report (got < 4) cannot happen below PIPE_BUF
    }
  }
  return reports;
}

// Kills for one run of the test: a few dozen here; scripts/settings_kill_test.sh asks for 1,000.
int KillsWanted() {
  const char* wanted = std::getenv("GF_SETTINGS_KILLS");
  return wanted && std::atoi(wanted) > 0 ? std::atoi(wanted) : 30;
}

// Kill -9 at a random moment of a write loop, many times over the same file: after every kill the
// file must open cleanly, and every write whose SetInt returned, in that round or any before, must
// be in it.
TEST(SettingsCrash, KillDuringWritesLosesNoAcknowledgedWrite) {
  testing::TempFolder folder;
  const auto path = folder / "settings.db";
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));

  const int kills = KillsWanted();
  std::vector<std::vector<int32_t>> reportedByRound(kills);
  size_t acknowledged = 0, lost = 0;
  for (int round = 0; round < kills; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      WriteUntilKilled(path, round, fds[1]);
    }
    close(fds[1]);
    const size_t killAfter = std::uniform_int_distribution<size_t>(1, 300)(random);
    std::vector<int32_t> reported = ReadReports(fds[0], killAfter);
    // A random extra delay so the kill lands anywhere inside a write, not just after a report.
    usleep(std::uniform_int_distribution<useconds_t>(0, 3000)(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
    // Reports still in the pipe were written after a returned SetInt too.
    const std::vector<int32_t> rest = ReadReports(fds[0], SIZE_MAX);
    reported.insert(reported.end(), rest.begin(), rest.end());
    close(fds[0]);
    ASSERT_GE(reported.size(), killAfter);
    acknowledged += reported.size();
    reportedByRound[round] = std::move(reported);

    std::vector<std::string> log;
    SettingsStore store({.path = path, .log = [&log](std::string_view line) { log.emplace_back(line); }});
    ASSERT_TRUE(log.empty()) << "after kill " << round + 1 << ": " << log.front();
    for (const int32_t i : reportedByRound[round])
      if (store.GetInt(KeyFor(round, i), -1) != i) ++lost;
  }

  std::vector<std::string> log;
  SettingsStore store({.path = path, .log = [&log](std::string_view line) { log.emplace_back(line); }});
  EXPECT_TRUE(log.empty()) << log.front();
  for (int round = 0; round < kills; ++round)
    for (const int32_t i : reportedByRound[round])
      if (store.GetInt(KeyFor(round, i), -1) != i) ADD_FAILURE() << "lost write " << KeyFor(round, i);
  std::printf("settings kill test: %d kills, %zu acknowledged writes, %zu lost\n", kills, acknowledged, lost);
  EXPECT_EQ(lost, 0u);
}

}  // namespace
}  // namespace gf::engine
