/*
 * Turns the command line into an AppOptions value, or into a message and an exit code. Rules for a
 * single value mostly sit in validators that CLI11 runs while it parses; empty paths, the screen
 * size and options that depend on each other are checked afterwards on the filled struct. Each
 * early return sets both error and exitCode for RunApp. On success neither is touched, so callers
 * must test the optional.
 */
#include "engine/app/app_options.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/time.h"

namespace gf::engine {

namespace {
// A whole number of frames, 0 or more and within what one run may reach, with a message a player
// can read.
const CLI::Validator kFrameCount(
    [](std::string& v) -> std::string {
      char* end = nullptr;
      // strtoll does not clear errno on success, so a leftover ERANGE would make a good number
      // look too big.
      errno = 0;
      const long long n = std::strtoll(v.c_str(), &end, 10);
      if (v.empty() || *end != '\0' || n < 0 || v[0] == '+')
        return "expected a whole number 0 or more, got '" + v + "'";
      // A number too big for long long comes back as the largest one, passes the test above and is
      // reported here; one too far below zero was already refused there.
      if (errno == ERANGE || n > kMaxRunFrames)
        return "'" + v + "' is more than the " + std::to_string(kMaxRunFrames) + " frames a run may have";
      return {};
    },
    "N>=0");

// Headless frame time: a finite number of seconds, so game time can never become NaN or infinite.
constexpr double kMinFrameSeconds = 1e-4, kMaxFrameSeconds = 1.0;
const CLI::Validator kFrameSeconds(
    [](std::string& v) -> std::string {
      char* end = nullptr;
      const double seconds = std::strtod(v.c_str(), &end);
      // strtod also reads "nan", which compares false with both limits; without isfinite it would
      // pass the range test.
      if (v.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < kMinFrameSeconds ||
          seconds > kMaxFrameSeconds)
        return "expected seconds between 0.0001 and 1, got '" + v + "'";
      return {};
    },
    "SECONDS");

// Why the game could not write a file at `path` after the run, found before the first frame.
// Leaves no file behind.
std::string OutputPathProblem(const std::string& path) {
  // ec is not read: if the path cannot be examined, exists() is false and the open below gives the
  // reason.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status)) {
    if (std::filesystem::is_directory(status)) return "it is a folder";
    if (!std::filesystem::is_regular_file(status)) return "it is not a regular file";
    if (access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    return {};
  }
  // Creating the file is the test, which also covers a missing or read-only folder. O_EXCL refuses
  // a file that has appeared since, so the unlink removes only what was made here.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  unlink(path.c_str());
  return {};
}
}  // namespace

std::optional<AppOptions> ParseAppOptions(int argc, char** argv, std::string& error, int& exitCode) {
  AppOptions o;
  std::string screen;
  CLI::App cli{"Gatefire: a tower, enemies on its floors, gates that multiply bullets, and your gun."};
  cli.add_flag("--headless", o.headless, "Run the frame loop without a window or GL");
  cli.add_option("--frames", o.frames, "Number of frames to run, then exit")->check(kFrameCount);
  cli.add_option("--scene", o.scene, "Build index or scene file path to start in (default 0)");
  auto* seed = cli.add_option("--seed", o.seed, "Seed of the random generator");
  cli.add_option("--settings", o.settingsPath, "Stored settings file (default under the user's data folder)");
  cli.add_option("--input", o.inputScript, "Scripted input file (FRAME VERB ARGS per line)")
      ->check(CLI::ExistingFile);
  cli.add_option("--dump", o.dumpPath, "Write the state dump (JSON) to this file");
  cli.add_option("--dump-every", o.dumpEvery,
                 "Also dump every K frames (FILE with .FRAME before .json: state.60.json)")
      ->check(kFrameCount);
  cli.add_option("--screen", screen, "Logical screen size WxH (default 1080x1920)");
  auto* dt =
      cli.add_option("--dt", o.dt, "Headless frame time in seconds (default 1/60)")->check(kFrameSeconds);
  cli.add_option("--screenshot", o.screenshotPath, "Save a PNG of frame --at and quit");
  cli.add_option("--at", o.screenshotAt, "Frame to take the screenshot at")->check(kFrameCount);
  cli.add_flag("--debug-draw", o.debugDraw, "Show the debug-draw layer (the enemies' sight rays)");
  cli.add_option("--assets", o.assetRoot, "Asset folder (default: the game's own)")
      ->check(CLI::ExistingDirectory);
  cli.add_flag("--bot", o.bot, "Let the player bot play: it drags, fires and goes on level after level");
  cli.add_option("--record", o.recordPath,
                 "Write the session (window, bot or script) as an input script that --input plays back");
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CallForHelp derives from ParseError, so this handler must come first; otherwise --help would
    // end as an error with code 2.
    error = cli.help();
    exitCode = 0;
    return std::nullopt;
  } catch (const CLI::ParseError& e) {
    error = std::string("gatefire: ") + e.what();
    exitCode = 2;
    return std::nullopt;
  }
  // Counted, not compared with the default: --seed 1 equals the default, yet it must still win
  // over a recording's seed in SetUpEngine.
  o.seedGiven = seed->count() > 0;
  o.dtGiven = dt->count() > 0;
  if (!o.recordPath.empty() && o.recordPath == o.inputScript) {
    error = "gatefire: --record: '" + o.recordPath + "' is the --input script; record into another file";
    exitCode = 2;
    return std::nullopt;
  }
  const auto usage = [&](const std::string& what) {
    error = "gatefire: " + what;
    exitCode = 2;
    return std::nullopt;
  };
  // An empty settingsPath normally means the default file; only the count shows that the option
  // was given with an empty value.
  if (cli.count("--settings") > 0 && o.settingsPath.empty())
    return usage("--settings: expected a file path, got an empty value");
  // The dump is written after the last frame; a path it cannot be written to is found now.
  if (cli.count("--dump") > 0 && o.dumpPath.empty())
    return usage("--dump: expected a file path, got an empty value");
  if (!o.dumpPath.empty())
    if (std::string problem = OutputPathProblem(o.dumpPath); !problem.empty())
      return usage("--dump: cannot write '" + o.dumpPath + "': " + problem);
  if (!screen.empty()) {
    int w = 0, h = 0;
    char rest = 0;
    // The %c catches trailing text: 1080x1920 fills two fields and passes, 1080x1920px fills three
    // and is refused.
    if (std::sscanf(screen.c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 16 || h < 16 || w > 16384 ||
        h > 16384) {
      error = "gatefire: --screen: expected WxH such as 1080x1920, got '" + screen + "'";
      exitCode = 2;
      return std::nullopt;
    }
    o.screen = {w, h};
  }
  if (o.dumpEvery > 0 && o.dumpPath.empty()) {
    error = "gatefire: --dump-every needs --dump FILE";
    exitCode = 2;
    return std::nullopt;
  }
  // kFrameCount refuses negatives, so -1 means --at was not given and the shot is taken at frame
  // 1. Frame 0 is a valid choice.
  if (!o.screenshotPath.empty() && o.screenshotAt < 0) o.screenshotAt = 1;
  if (o.screenshotPath.empty() && o.screenshotAt >= 0) {
    error = "gatefire: --at needs --screenshot FILE";
    exitCode = 2;
    return std::nullopt;
  }
  return o;
}

}  // namespace gf::engine
