// The window's sound device: opened when SDL has one, else one line and the game plays on silently.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

// Runs the game binary as a child process once per audio driver and judges it from outside, by its
// exit status, its stderr lines and the JSON state it dumps. The settings, dump and stderr files
// of one run share a folder named after this process and the driver, so runs do not mix, and the
// folder is removed after the checks.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("gf_sound_" + std::to_string(getpid()) + "_" + name))
      .string();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SoundDevice, OpensWhenThereIsOneElseSaysSoInOneLineAndPlaysOn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CI runs the suite under xvfb-run)";
  struct Case {
    const char* driver;  // SDL_AUDIODRIVER
    const char* output;  // the dump's sounds.output
    int noDeviceLines;
  };
  for (const Case& c : {Case{"dummy", "device", 0}, Case{"no-such-driver", "null", 1}}) {
    // A folder of its own: the analytics file goes beside the settings.
    const std::filesystem::path folder = TempPath(c.driver);
    std::filesystem::create_directories(folder);
    const std::string dump = (folder / "state.json").string(), err = (folder / "stderr.txt").string(),
                      db = (folder / "s.db").string();
    // The variables before the program name apply to this one command only. Stdout is dropped,
    // while stderr goes to a file so its lines can be counted afterwards.
    const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=") + c.driver + " '" +
                            GF_GATEFIRE_BIN + "' --scene 3 --frames 30 --settings '" + db + "' --dump '" +
                            dump + "' >/dev/null 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    // WEXITSTATUS means something only once WIFEXITED holds. A failure returns here, before the
    // dump is parsed, and leaves the folder in place.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.driver << ": " << ReadAll(err);
    int lines = 0;
    std::istringstream in(ReadAll(err));
    // A line that mentions audio or ALSA must be the single agreed message, so extra chatter from
    // the sound library fails both the wording checks and the count.
    for (std::string line; std::getline(in, line);)
      if (line.find("audio") != std::string::npos || line.find("ALSA") != std::string::npos) {
        ++lines;
        EXPECT_NE(line.find("no audio device"), std::string::npos) << line;
        EXPECT_NE(line.find("playing on silently"), std::string::npos) << line;
      }
    EXPECT_EQ(lines, c.noDeviceLines) << c.driver;
    const nlohmann::json state = nlohmann::json::parse(ReadAll(dump));
    EXPECT_EQ(state["sounds"]["output"], c.output) << c.driver;
    // Matches --frames 30: the run without a device still reached its last frame.
    EXPECT_EQ(state["frame"], 30);
    std::filesystem::remove_all(folder);
  }
}

}  // namespace
