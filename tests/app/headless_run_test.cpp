// The gatefire program run headless and in a window: scripted input reaching the game, the dumps,
// the engine log in the dump, and the one-line errors with exit code 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/render/bitmap.h"

namespace {

using nlohmann::json;

// Spliced into the command lines and also into the expected messages that quote a path, so both
// sides name the same folder.
const std::string kScenes = std::string(GF_TEST_DIR) + "/scenes";

// An exit code of -1 means the program did not end by a normal exit, so it matches neither the 0
// nor the 2 that the tests ask for.
struct RunResult {
  int exitCode = -1;
  std::string err;
};

// The process id keeps test programs that run side by side out of each other's files. Within one
// process the same name gives the same path again, which is how the tests find files that the
// program named itself, such as state.5.json.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("gf_app_" + std::to_string(getpid()) + "_" + name))
      .string();
}

// A file that cannot be opened reads as an empty string, not as an error. Callers that compare two
// files therefore first check that both runs succeeded.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `env` comes before the program: "env -u DISPLAY", "ASAN_OPTIONS=... ".
RunResult RunProgram(const std::string& binary, const std::string& args, const std::string& env = "") {
  // All calls share this one file name, so runs must follow one another. The shell's redirect
  // empties the file at the start of a run, and it is removed once read.
  const std::string errFile = TempPath("stderr.txt");
  // The binary is quoted here but args goes in as it stands, so callers put single quotes round
  // their own paths. With env in front, the shell either sets a variable for this one command or
  // runs the env tool, and stdout is thrown away.
  const std::string cmd = env + " '" + binary + "' " + args + " >/dev/null 2>'" + errFile + "'";
  const int status = std::system(cmd.c_str());
  RunResult r;
  // std::system gives a wait status, not an exit code: on Linux an exit with 2 arrives as 512
  // until WEXITSTATUS unpacks it, and that is valid only when WIFEXITED holds.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadAll(errFile);
  std::filesystem::remove(errFile);
  return r;
}

// The result points into the dump, so the dump must outlive it. The first component of that type
// on the object at that path is returned, or null when there is none. Since the json is const,
// reading a key does not add it, and each object must already carry the keys read here.
const json* FindComponent(const json& dump, const std::string& path, const std::string& type) {
  for (const auto& o : dump["objects"])
    if (o["path"] == path)
      for (const auto& c : o["components"])
        if (c["type"] == type) return &c;
  return nullptr;
}

TEST(HeadlessRun, ScriptedInputReachesTheGameAndShowsInTheDump) {
  const std::string dump = TempPath("state.json");
  const RunResult r = RunProgram(GF_PROBE_BIN, "--headless --assets '" + kScenes +
                                                   "' --scene 0 --frames 10 --seed 7 --input '" + kScenes +
                                                   "/input_probe.txt' --dump '" + dump + "' --dump-every 5");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json end = json::parse(ReadAll(dump));
  EXPECT_EQ(end["frame"], 10);
  EXPECT_EQ(end["scene"]["index"], 0);
  EXPECT_EQ(end["scene"]["name"], "InputProbe");
  const json* probe = FindComponent(end, "/Probe", "InputProbe");
  // Has to stop the test here, because the next line dereferences the pointer.
  ASSERT_NE(probe, nullptr);
  const json& f = (*probe)["fields"];
  EXPECT_EQ(f["downs"], 1);
  EXPECT_EQ(f["ups"], 1);
  EXPECT_EQ(f["heldFrames"], 4);  // frames 2 to 5: down at 2, up at 6
  EXPECT_EQ(f["spaceKeys"], 1);
  EXPECT_EQ(f["downAt"], json::array({100.0, 200.0}));
  EXPECT_EQ(f["lastPointer"], json::array({160.0, 210.0}));
  // 100 when the pointer is put down at x 100 (it was at 0), then the 60-pixel drag.
  EXPECT_FLOAT_EQ(f["motionX"].get<float>(), 160.f);
  // The probe's own default is 1, so a value of 0.5 can only have been copied from the engine's
  // clock during the run.
  EXPECT_FLOAT_EQ(f["lastTimeScale"].get<float>(), 0.5f);

  // --dump-every 5: the dumps of frames 5 and 10 beside the final one.
  const std::string at5 = TempPath("state.5.json");
  ASSERT_TRUE(std::filesystem::exists(at5));
  const json mid = json::parse(ReadAll(at5));
  EXPECT_EQ(mid["frame"], 5);
  // At frame 5 the button is still held, as its release comes at frame 6. A dump taken too late,
  // or one that copied the final state, would show 1 here.
  EXPECT_EQ(FindComponent(mid, "/Probe", "InputProbe")->at("fields")["ups"], 0);
  EXPECT_TRUE(std::filesystem::exists(TempPath("state.10.json")));
  for (const char* f : {"state.json", "state.5.json", "state.10.json"}) std::filesystem::remove(TempPath(f));
}

// Two separate processes get the same arguments except for the dump's file name, and the files are
// compared as text, so the order of the entries and the way numbers are printed must repeat as
// well.
TEST(HeadlessRun, SameSeedAndInputGiveTheSameDump) {
  const std::string a = TempPath("a.json"), b = TempPath("b.json");
  const std::string common = "--headless --assets '" + kScenes + "' --frames 12 --seed 3 --input '" +
                             kScenes + "/input_probe.txt' --dump ";
  // Both runs must be known to have succeeded, since two missing dumps would read as two empty
  // strings and compare equal.
  ASSERT_EQ(RunProgram(GF_PROBE_BIN, common + "'" + a + "'").exitCode, 0);
  ASSERT_EQ(RunProgram(GF_PROBE_BIN, common + "'" + b + "'").exitCode, 0);
  EXPECT_EQ(ReadAll(a), ReadAll(b));
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

// The play command on a machine without a display: one line saying so, then a headless run.
TEST(WindowFallback, WithoutADisplayOneLineThenAHeadlessRun) {
  // Taking the three variables out of the child's environment makes a machine with a display
  // behave as one without, so this needs no skip.
  const RunResult r = RunProgram(GF_GATEFIRE_BIN, "", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Counts lines, not words. Each line that mentions headless must also give the reason and the
  // length of the run, and the final count of 1 rejects both silence and repetition. Other lines
  // on stderr are allowed.
  int mentions = 0;
  std::istringstream lines(r.err);
  for (std::string line; std::getline(lines, line);)
    if (line.find("headless") != std::string::npos) {
      ++mentions;
      EXPECT_NE(line.find("no display"), std::string::npos) << line;
      EXPECT_NE(line.find("600 frames"), std::string::npos) << line;
    }
  EXPECT_EQ(mentions, 1) << r.err;
}

// --screenshot FILE --at FRAME from the command line: a hidden window draws the logical screen.
TEST(ScreenshotRun, SavesTheFrameAsAPngAtTheLogicalSizeAndQuits) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CI runs the suite under xvfb-run)";
  const std::string png = TempPath("shot.png");
  const std::string scene = std::string(GF_TEST_DIR) + "/../assets/scenes/showcase.json";
  // Mesa keeps allocations past exit that LeakSanitizer would report as the program's.
  const RunResult r =
      RunProgram(GF_SHOWCASE_BIN, "--headless --scene '" + scene + "' --screenshot '" + png + "' --at 3",
                 "ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("saved"), std::string::npos) << r.err;
  auto image = gf::engine::LoadPngFile(png);
  // The image may hold an error instead of a picture, so this has to pass before the size is read
  // through it.
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 1080);
  EXPECT_EQ(image->height, 1920);
  // Samples the middle column (540 of 1080) near the top and near the bottom. A picture of a
  // single colour, such as one saved before anything was drawn, would fail here.
  EXPECT_NE(image->At(540, 100), image->At(540, 1800)) << "sky above, ground and panel below";
  std::filesystem::remove(png);
}

struct BadRun {
  // The word SCENES stands for the scene folder, and the test puts in the real path before the
  // run.
  std::string args;
  std::string message;  // a part of the one stderr line
};

class HeadlessRunErrors : public ::testing::TestWithParam<BadRun> {};

TEST_P(HeadlessRunErrors, OneLineAndExitCodeTwo) {
  std::string args = GetParam().args;
  // Replaces each SCENES, so "--dump SCENES" ends up naming the folder itself. The search starts
  // from the front again after every replacement, so the loop ends only if the folder's own path
  // does not contain that word.
  for (size_t at; (at = args.find("SCENES")) != std::string::npos;) args.replace(at, 6, kScenes);
  const RunResult r = RunProgram(GF_GATEFIRE_BIN, "--headless " + args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  // Must come before the line count: for an empty string find gives npos, and size() - 1 wraps
  // round to that same value, so the check below would pass on no output at all.
  ASSERT_FALSE(r.err.empty());
  // The first newline must be the last character. For "abc\n" both sides are 3; a second line
  // would put the first newline earlier.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
}

// Each row pairs arguments with a part of the expected line. A count of 2000000000 is below the
// limit of 2147483647, so those rows get past the check of --frames and the error must come from
// the dump path or the script. The twenty-digit count does not fit in 64 bits either, so it must
// be caught as too large and not wrap round to a small number. The row for scene 99 quotes the
// build's index range and changes with the scene list.
INSTANTIATE_TEST_SUITE_P(
    Args, HeadlessRunErrors,
    ::testing::Values(
        BadRun{"--frames -3", "--frames: expected a whole number 0 or more, got '-3'"},
        BadRun{"--frames 1 --scene 99", "--scene 99: no such scene in the build (indices 0..12)"},
        BadRun{"--frames 1 --scene no/such/scene.json", "no scene file 'no/such/scene.json'"},
        BadRun{"--frames 1 --scene SCENES/bad/bad_scene_for_run.json",
               "bad_scene_for_run.json: objects[0].components[0].type: unknown component type"},
        BadRun{"--frames 1 --input SCENES/bad/no_such_script.txt", "--input"},
        BadRun{"--frames 1 --input SCENES/bad/bad_json.json", "input: "},
        BadRun{"--frames 1 --dump-every 5", "--dump-every needs --dump FILE"},
        // Found before the first frame: two billion frames would not end in time.
        BadRun{"--frames 2000000000 --scene 2 --dump /no/such/dir/state.json",
               "gatefire: --dump: cannot write '/no/such/dir/state.json': No such file or "
               "directory"},
        BadRun{"--frames 1 --dump SCENES",
               "gatefire: --dump: cannot write '" + kScenes + "': it is a folder"},
        BadRun{"--frames 1 --dt nan", "gatefire: --dt: expected seconds between 0.0001 and 1, got 'nan'"},
        BadRun{"--frames 1 --dt inf", "expected seconds between 0.0001 and 1, got 'inf'"},
        BadRun{"--frames 1 --dt 0", "expected seconds between 0.0001 and 1, got '0'"},
        BadRun{"--frames 99999999999999999999",
               "--frames: '99999999999999999999' is more than the 2147483647 frames a run may have"},
        BadRun{"--frames 1 --settings ''", "gatefire: --settings: expected a file path, got an empty value"},
        BadRun{"--frames 2000000000 --input SCENES/bad/unknown_key.txt",
               "input: " + kScenes + "/bad/unknown_key.txt:2: key: unknown key name 'nosuchkey'"}));

// Both modes run the same frame loop: a window writes the periodic dumps as a headless run does.
TEST(WindowRun, WritesThePeriodicAndFinalDumps) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CI runs the suite under xvfb-run)";
  const std::string dump = TempPath("window.json");
  const RunResult r = RunProgram(
      GF_PROBE_BIN, "--assets '" + kScenes + "' --scene 0 --frames 20 --dump '" + dump + "' --dump-every 10",
      "ASAN_OPTIONS=detect_leaks=0");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Frame 20 is both a multiple of 10 and the last frame, so two files hold it: the periodic one
  // and the final one without a number.
  for (const auto& [name, frame] :
       {std::pair{"window.10.json", 10}, {"window.20.json", 20}, {"window.json", 20}}) {
    const std::string path = TempPath(name);
    ASSERT_TRUE(std::filesystem::exists(path)) << name;
    EXPECT_EQ(json::parse(ReadAll(path))["frame"], frame) << name;
    std::filesystem::remove(path);
  }
}

// A screenshot that cannot be written is a bad run: one line, exit code 2.
TEST(ScreenshotRun, AnUnwritableFileIsOneLineAndExitCodeTwo) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CI runs the suite under xvfb-run)";
  const RunResult r =
      RunProgram(GF_PROBE_BIN,
                 "--headless --assets '" + kScenes + "' --scene 0 --screenshot /no/such/dir/shot.png --at 2",
                 "ASAN_OPTIONS=detect_leaks=0");
  EXPECT_EQ(r.exitCode, 2) << r.err;
  // The line begins with "gatefire:" although the probe binary runs, because that binary also goes
  // through RunApp.
  EXPECT_NE(r.err.find("gatefire: --screenshot: render: cannot write /no/such/dir/shot.png"),
            std::string::npos)
      << r.err;
  // Empty output has already failed the message check above, so the wrap-round of size() - 1
  // cannot hide it here.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
}

// Physics errors reach the engine log, so the dump shows them: a hinge whose limits cross.
TEST(EngineLog, ABadJointsErrorLineIsInTheDump) {
  const std::string dump = TempPath("bad_hinge.json");
  const RunResult r = RunProgram(GF_PROBE_BIN, "--headless --assets '" + kScenes + "' --scene '" + kScenes +
                                                   "/log/bad_hinge.json' --frames 3 --dump '" + dump + "'");
  // A joint with bad limits is logged but does not end the run, so the exit code stays 0 and the
  // dump is still written.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json end = json::parse(ReadAll(dump));
  std::filesystem::remove(dump);
  int lines = 0;
  for (const auto& line : end["log"]) {
    const std::string text = line.get<std::string>();
    // Calling rfind with position 0 looks only at the start of the text, which makes it a test for
    // the prefix.
    if (text.rfind("physics: ", 0) == 0 && text.find("is above upper limit") != std::string::npos) ++lines;
  }
  // Exactly one line over three frames: the error has to be reported, but not again in each frame.
  EXPECT_EQ(lines, 1) << end["log"].dump();
}

}  // namespace
