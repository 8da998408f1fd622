// Recordings (--record) and their playback (--input): what the game read is written so that it
// reads the same again, a session plays back to the same state (headless or from a window), bad
// header lines are one-line errors, and a playback never touches the player's own settings.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/input/input_recorder.h"
#include "engine/input/script_verbs.h"
#include "engine/input/scripted_input.h"
#include "engine/services/settings_store.h"

namespace gf::engine {
namespace {

using nlohmann::json;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder per test, removed afterwards (the analytics file lands beside the settings).
struct Folder {
  std::filesystem::path path;
  Folder() {
    // The test info exists only while a test is running, so a Folder has to be made inside a test
    // body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test's name and the process id together keep tests, and test programs running at the
    // same time, in separate folders.
    path = std::filesystem::temp_directory_path() /
           ("gf_replay_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
  }
  // Also runs when an ASSERT ends the test early, since that is a plain return from the test body.
  ~Folder() { std::filesystem::remove_all(path); }
  // Gives a string so that the result can be joined into a command. The / binds tighter than +, so
  // folder / "a.json" + "'" builds the path first and then adds the quote.
  std::string operator/(const std::string& name) const { return (path / name).string(); }
};

struct RunResult {
  int exitCode = -1;
  std::string err;
};

// The error text stays in the test's folder until the next call overwrites it or the folder goes.
// As args is spliced in unchanged, callers quote the paths in it.
RunResult Gatefire(const Folder& folder, const std::string& args, const std::string& env = "") {
  const std::string err = folder / "stderr.txt";
  const std::string cmd = env + " '" + GF_GATEFIRE_BIN + "' " + args + " >/dev/null 2>'" + err + "'";
  const int status = std::system(cmd.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(err)};
}

// The dump without the log (a window's renderer may log lines a headless run has not).
json Game(const std::string& dumpPath) {
  json d = json::parse(ReadAll(dumpPath));
  d.erase("log");
  // Dropped for the same reason as the log: the comparison is about the state of the game, not
  // about the output its sounds went to.
  d["sounds"].erase("output");
  return d;
}

// A source that feeds one frame's pointer events in order, as a window may deliver them.
struct Feed : EngineSystem {
  std::vector<std::vector<std::string>> frames;  // per frame: "d X Y", "m X Y", "u", "k NAME"
  void OnBeginFrame(Engine& e) override {
    // The number of finished frames is the index of the frame now starting, 0 for the first one,
    // so it picks that frame's events directly.
    const int64_t f = e.time().framesDone;
    // Once the list has run out, further frames get no events.
    if (f >= static_cast<int64_t>(frames.size())) return;
    for (const std::string& ev : frames[f]) {
      std::istringstream in(ev);
      std::string v;
      float x = 0, y = 0;
      in >> v;
      // An event that lacks one of its two numbers feeds nothing, because the reads are part of
      // the condition.
      if (v == "d" && in >> x >> y) e.input().PointerDown({x, y});
      if (v == "m" && in >> x >> y) e.input().PointerMove({x, y});
      if (v == "u") e.input().PointerUp();
      // Reads the key's name into v itself, so this check has to stay last: placed before the "u"
      // check, the event "k u" would also release the pointer.
      if (v == "k" && in >> v) e.input().KeyDown(v);
    }
  }
};

struct Seen {
  bool down, held, up;
  glm::vec2 at;
  float axisX;
  bool space;
  // Compares the floats exactly and on purpose: a recording has to give back the same values, not
  // close ones.
  bool operator==(const Seen&) const = default;
};

// What the game reads each frame, after the systems before this one fed the input.
struct Watch : EngineSystem {
  std::vector<Seen> seen;
  // Must be added after the system that feeds the input, or it would read the frame before that
  // frame's events are in.
  void OnBeginFrame(Engine& e) override {
    const InputState& in = e.input();
    seen.push_back({in.PrimaryWentDown(), in.PrimaryHeld(), in.PrimaryWentUp(), in.pointerPosition(),
                    in.Axis("Mouse X"), in.KeyWentDown("space")});
  }
};

// Frame 3 releases and then presses, while frame 5 presses and then releases, so the pointer ends
// down in one and up in the other and the recording has to keep the order. Frame 9 releases a
// pointer that frame 8 already left up, and frame 6 has no events at all.
TEST(Recording, WhatTheGameReadReadsTheSameOnPlayback) {
  Folder folder;
  // Presses and releases sharing a frame in either order, drags within a frame, keys.
  const std::vector<std::vector<std::string>> frames = {{"m 10 10"},
                                                        {"d 20 30", "m 25 30"},
                                                        {"m 60 40"},
                                                        {"u", "d 80 40"},
                                                        {"m 90 41", "u", "k space"},
                                                        {"d 5 5", "u"},
                                                        {},
                                                        {"d 7 7"},
                                                        {"u", "d 8 8", "u"},
                                                        {"u"},
                                                        {"k space", "k l"}};
  std::vector<Seen> original;
  {
    // The block destroys this engine, and with it the recorder it owns, before the file is read
    // back below.
    Engine engine(EngineConfig{.echoLog = false});
    auto* feed = engine.AddSystem(std::make_unique<Feed>());
    feed->frames = frames;
    std::string error;
    auto recorder =
        InputRecorder::Open({.path = folder / "rec.txt", .seed = 9, .scene = "3", .dt = 0.02f}, error);
    ASSERT_TRUE(recorder) << error;
    // Sits between the feed and the watch, so that what it records in a frame includes the events
    // just fed and is what the watch then reads.
    engine.AddSystem(std::move(recorder));
    auto* watch = engine.AddSystem(std::make_unique<Watch>());
    // Only frame 4 differs from the header's 0.02, so it alone needs a time of its own in the
    // recording.
    for (size_t i = 0; i < frames.size(); ++i) engine.RunFrame(i == 4 ? 0.05f : 0.02f);
    original = watch->seen;
  }
  Engine engine(EngineConfig{.echoLog = false});
  std::string error;
  auto script = ScriptedInput::Load(folder / "rec.txt", ScriptVerbs::WithBuiltIns(), error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->header().recording);
  EXPECT_EQ(script->header().seed, 9u);
  EXPECT_EQ(script->header().scene, "3");
  // The 1.f passed in is neither of the recorded times, so 0.02 and 0.05 can only come from the
  // file.
  EXPECT_EQ(script->FrameTime(3, 1.f), 0.02f);
  EXPECT_EQ(script->FrameTime(4, 1.f), 0.05f) << "a frame that took longer keeps its own time";
  EXPECT_EQ(script->endFrame(), static_cast<int64_t>(frames.size()));
  engine.AddSystem(std::move(script));
  auto* watch = engine.AddSystem(std::make_unique<Watch>());
  // Frame 4 also runs with 0.02 here. That does no harm, since the watch reads input only and no
  // times.
  for (size_t i = 0; i < frames.size(); ++i) engine.RunFrame(0.02f);
  // Must hold before the loop, which uses one index for both lists.
  ASSERT_EQ(watch->seen.size(), original.size());
  for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(watch->seen[i], original[i]) << "frame " << i;
}

TEST(Recording, AHeadlessSessionPlaysBackTwiceToItsOwnState) {
  Folder folder;
  // One script line per event, with the frame number first: a drag from 30 to 70, a key at 80 and
  // a tap at 90 to 91. The session then runs on to 150, so the recording also has to carry an end
  // that lies well after the last event.
  std::ofstream(folder / "play.txt") << "30 down 540 600\n32 move 700 650\n50 move 400 500\n70 up\n"
                                        "80 key space\n90 down 500 500\n91 up\n";
  ASSERT_EQ(Gatefire(folder, "--headless --scene 3 --frames 150 --seed 5 --settings '" + folder / "s.db" +
                                 "' --input '" + folder / "play.txt" + "' --record '" + folder / "rec.txt" +
                                 "' --dump '" + folder / "a.json" + "'")
                .exitCode,
            0);
  // The playbacks name no scene, seed or number of frames, so all three must come from the
  // recording.
  for (const char* dump : {"b.json", "c.json"})
    ASSERT_EQ(
        Gatefire(folder, "--headless --input '" + folder / "rec.txt" + "' --dump '" + folder / dump + "'")
            .exitCode,
        0);
  const json a = Game(folder / "a.json"), b = Game(folder / "b.json");
  EXPECT_EQ(b["frame"], 150) << "the playback stops where the session did";
  EXPECT_EQ(a, b);
  // The second playback must match the first, so a playback may leave nothing behind that changes
  // the next one.
  EXPECT_EQ(b, Game(folder / "c.json"));
}

TEST(Recording, AWindowedSessionPlaysBackHeadlessToTheSameState) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (CI runs the suite under xvfb-run)";
  Folder folder;
  std::ofstream(folder / "play.txt") << "20 down 540 600\n22 move 760 700\n60 up\n70 down 540 600\n"
                                        "72 move 300 420\n110 up\n";
  // The window runs in real time: every frame's time differs and goes into the recording.
  ASSERT_EQ(
      Gatefire(folder,
               "--scene 3 --frames 160 --settings '" + folder / "w.db" + "' --input '" + folder / "play.txt" +
                   "' --record '" + folder / "rec.txt" + "' --dump '" + folder / "w.json" + "'",
               "ASAN_OPTIONS=detect_leaks=0")
          .exitCode,
      0);
  ASSERT_EQ(
      Gatefire(folder, "--headless --input '" + folder / "rec.txt" + "' --dump '" + folder / "h.json" + "'")
          .exitCode,
      0);
  const json window = Game(folder / "w.json"), headless = Game(folder / "h.json");
  // The spaces on both sides pick out frame lines such as "4 dt 0.05". The header's own dt stands
  // at the start of its line and does not match.
  EXPECT_NE(ReadAll(folder / "rec.txt").find(" dt "), std::string::npos) << "frame times recorded";
  // Checked ahead of the whole state so that a clock that drifted is reported by itself and not
  // buried in a long difference.
  EXPECT_EQ(window["time"], headless["time"]);
  EXPECT_EQ(window, headless);
}

TEST(Recording, PlaybackKeepsThePlayersOwnSettingsAsTheyWere) {
  Folder folder;
  // The player's settings file, where a run without --settings keeps them.
  const std::filesystem::path own = folder.path / "data" / "gatefire" / "settings.db";
  std::filesystem::create_directories(own.parent_path());
  { SettingsStore(SettingsStoreDef{.path = own}).SetInt("LevelToLoad", 7); }
  // The recorded LevelToLoad of 0 clashes with the player's 7 on purpose: a playback that wrote to
  // the player's file would show in the last reading of it. The final line ends the run at frame
  // 40, so the command gives no count.
  std::ofstream(folder / "rec.txt") << "replay 1\nseed 2\nscene 3\ndt 0.02\nsetting LevelToLoad 0\n"
                                       "setting GunToEquip 2\n40 end\n";
  // Pointing TMPDIR at the test's folder makes the program put its temporary files there, where
  // the loop at the end can look for leftovers.
  const std::string env = "XDG_DATA_HOME='" + (folder / "data") + "' TMPDIR='" + folder.path.string() + "'";
  ASSERT_EQ(
      Gatefire(folder, "--headless --input '" + folder / "rec.txt" + "' --dump '" + folder / "d.json" + "'",
               env)
          .exitCode,
      0);
  const json d = json::parse(ReadAll(folder / "d.json"));
  EXPECT_EQ(d["settings"]["GunToEquip"], 2) << "the run had the recorded settings";
  EXPECT_EQ(d["frame"], 40);
  // The fallback of -1 tells a lost key apart from one that was overwritten with 0.
  EXPECT_EQ(SettingsStore(SettingsStoreDef{.path = own}).GetInt("LevelToLoad", -1), 7);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path))
    EXPECT_EQ(entry.path().filename().string().find("gatefire-replay-"), std::string::npos)
        << "the replay's own settings folder is left behind: " << entry.path();
}

TEST(Recording, BadHeaderAndFrameLinesAreOneLineErrors) {
  Folder folder;
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c :
       {Case{"replay 2\n", "rec.txt:1: replay: expected the format version 1"},
        Case{"seed -4\n", "rec.txt:1: seed: expected one whole number"},
        Case{"scene\n", "rec.txt:1: scene: expected one build index or scene file"},
        Case{"dt 0\n", "rec.txt:1: dt: expected seconds above 0, at most 1"},
        Case{"setting LevelToLoad\n", "rec.txt:1: setting: expected a key and a whole 32-bit number"},
        Case{"setting A 1\nsetting A 2\n", "rec.txt:2: setting: 'A' given twice"},
        Case{"3 dt nan\n", "rec.txt:1: dt: expected seconds above 0"},
        Case{"3 end now\n", "rec.txt:1: end: takes no arguments"},
        Case{"jump 3\n", "rec.txt:1: expected a frame number 0 or more first, found 'jump'"}}) {
    // The stream is a temporary that closes at the end of this statement, so the program finds the
    // whole text on disk.
    std::ofstream(folder / "rec.txt") << c.text;
    const RunResult r = Gatefire(folder, "--headless --frames 1 --input '" + folder / "rec.txt" + "'");
    EXPECT_EQ(r.exitCode, 2) << c.text;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
  }
  // The script itself is valid, so the only thing wrong is that input and recording name the same
  // file, which opening the recording would overwrite.
  std::ofstream(folder / "rec.txt") << "1 up\n";
  const RunResult same = Gatefire(folder, "--headless --frames 1 --input '" + folder / "rec.txt" +
                                              "' --record '" + folder / "rec.txt" + "'");
  EXPECT_EQ(same.exitCode, 2);
  EXPECT_NE(same.err.find("--record: '"), std::string::npos) << same.err;
  const RunResult unwritable =
      Gatefire(folder, "--headless --frames 1 --scene 3 --record /no/such/dir/rec.txt");
  EXPECT_EQ(unwritable.exitCode, 2);
  EXPECT_NE(unwritable.err.find("--record: cannot write '/no/such/dir/rec.txt'"), std::string::npos)
      << unwritable.err;
}

}  // namespace
}  // namespace gf::engine
