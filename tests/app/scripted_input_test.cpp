// Input scripts: parsing, errors with file and line, and what reaches the input interface.
#include "engine/input/scripted_input.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/app/sdl_input_map.h"
#include "engine/core/engine.h"
#include "engine/input/key_names.h"
#include "engine/input/script_verbs.h"

namespace gf::engine {
namespace {

struct ScriptRun {
  Engine engine{EngineConfig{.echoLog = false}};
  ScriptVerbs verbs = ScriptVerbs::WithBuiltIns();

  bool Use(const std::string& text, std::string& error) {
    auto script = ScriptedInput::Parse(text, "play.txt", verbs, error);
    if (!script) return false;
    engine.AddSystem(std::move(script));
    return true;
  }
};

TEST(ScriptedInput, FeedsPointerKeysAndTimeScaleAtTheirFrames) {
  ScriptRun r;
  std::string error;
  ASSERT_TRUE(
      r.Use("# a drag\n"
            "3 up\n"  // lines need not be in frame order
            "1 down 10 20\n"
            "2 move 40 25  # drag\n"
            "\n"
            "3 key space\n"
            "4 time-scale 0\n",
            error))
      << error;
  const InputState& in = r.engine.input();
  r.engine.RunFrame(0.1f);  // frame 0: nothing yet
  EXPECT_FALSE(in.PrimaryHeld());
  r.engine.RunFrame(0.1f);  // frame 1
  EXPECT_TRUE(in.PrimaryWentDown());
  EXPECT_TRUE(in.PrimaryHeld());
  EXPECT_EQ(in.pointerPosition(), glm::vec2(10, 20));
  r.engine.RunFrame(0.1f);  // frame 2
  EXPECT_FALSE(in.PrimaryWentDown());
  EXPECT_TRUE(in.PrimaryHeld());  // held between down and up
  EXPECT_FLOAT_EQ(in.Axis("Mouse X"), 30.f);
  r.engine.RunFrame(0.1f);  // frame 3
  EXPECT_TRUE(in.PrimaryWentUp());
  EXPECT_FALSE(in.PrimaryHeld());
  EXPECT_TRUE(in.KeyWentDown("space"));
  EXPECT_EQ(in.pointerPosition(), glm::vec2(40, 25));  // up where it was last put
  r.engine.RunFrame(0.1f);                             // frame 4
  EXPECT_FALSE(in.KeyWentDown("space"));
  EXPECT_EQ(r.engine.time().timeScale, 0.f);
  EXPECT_EQ(in.pointerPosition(), glm::vec2(40, 25));
}

TEST(ScriptedInput, GameVerbsRunLikeBuiltIns) {
  ScriptRun r;
  int hides = 0;
  r.verbs.Add("sdk-hide", [&](const std::vector<std::string>& args, std::string& error) -> ScriptAction {
    if (!args.empty()) {
      error = "takes no arguments";
      return {};
    }
    return [&](Engine&) { ++hides; };
  });
  std::string error;
  ASSERT_TRUE(r.Use("0 sdk-hide\n2 sdk-hide\n", error)) << error;
  r.engine.RunFrame(0.1f);
  EXPECT_EQ(hides, 1);
  r.engine.RunFrame(0.1f);
  r.engine.RunFrame(0.1f);
  EXPECT_EQ(hides, 2);
  EXPECT_FALSE(r.Use("1 sdk-hide now\n", error));
  EXPECT_EQ(error, "input: play.txt:1: sdk-hide: takes no arguments");
}

struct BadScript {
  const char* text;
  const char* message;
};

class ScriptErrors : public ::testing::TestWithParam<BadScript> {};

TEST_P(ScriptErrors, NameTheFileTheLineAndTheFault) {
  ScriptRun r;
  std::string error;
  EXPECT_FALSE(r.Use(GetParam().text, error));
  EXPECT_EQ(error, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptErrors,
    ::testing::Values(
        BadScript{"0 down 1 2\n\n3 jump\n",
                  "input: play.txt:3: unknown verb 'jump' (known: down, dt, end, key, move, time-scale, up)"},
        BadScript{"x down 1 2\n", "input: play.txt:1: expected a frame number 0 or more first, found 'x'"},
        BadScript{"-1 up\n", "input: play.txt:1: expected a frame number 0 or more first, found '-1'"},
        BadScript{"4\n", "input: play.txt:1: a verb must follow the frame number"},
        BadScript{"1 down 5\n", "input: play.txt:1: down: expected two numbers X Y (screen pixels, y up)"},
        BadScript{"1 move 5 abc\n",
                  "input: play.txt:1: move: expected two numbers X Y (screen pixels, y up)"},
        BadScript{"1 up 3 4\n",
                  "input: play.txt:1: up: takes no arguments (the pointer rises where it was last put)"},
        BadScript{"1 key\n", "input: play.txt:1: key: expected one key name (space, l, escape, ...)"},
        BadScript{"1 time-scale -2\n", "input: play.txt:1: time-scale: expected one number 0 or more"},
        BadScript{"1 time-scale nan\n", "input: play.txt:1: time-scale: expected one number 0 or more"},
        BadScript{
            "2 key nosuchkey\n",
            "input: play.txt:1: key: unknown key name 'nosuchkey' (known: a..z, 0..9, space, escape, "
            "return, tab, backspace, delete, up, down, left, right, f1, f2, f3, f4, f5, f6, f7, f8, f9, "
            "f10, f11, f12, -, =, ,, ., /)"},
        BadScript{"99999999999999999999 up\n",
                  "input: play.txt:1: frame 99999999999999999999 is beyond the last frame a run can reach "
                  "(2147483647)"},
        BadScript{
            "2147483648 up\n",
            "input: play.txt:1: frame 2147483648 is beyond the last frame a run can reach (2147483647)"}));

// A script that is not a plain file (a pipe, here) is refused at once instead of blocking or reading
// without end, as /dev/zero did.
TEST(ScriptedInputFile, OnlyAPlainFileIsRead) {
  const std::string pipe =
      (std::filesystem::temp_directory_path() / ("gf_script_pipe_" + std::to_string(getpid()))).string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string error;
  EXPECT_EQ(ScriptedInput::Load(pipe, ScriptVerbs::WithBuiltIns(), error), nullptr);
  EXPECT_EQ(error, "input: " + pipe + ": not a regular file (a pipe)");
  std::filesystem::remove(pipe);
}

}  // namespace
}  // namespace gf::engine

namespace gf::engine {
namespace {

// Every key the window can report may be named in a script: the two lists must not drift apart.
TEST(ScriptKeyNames, EveryKeyTheWindowReportsIsKnown) {
  // SDL's key codes: characters for the printable keys, the scan code with a mask bit for the rest.
  std::vector<int> codes;
  for (int c = 0; c < 128; ++c) codes.push_back(c);
  for (int scancode = 0; scancode < 512; ++scancode) codes.push_back(0x40000000 | scancode);
  int named = 0;
  for (const int code : codes) {
    const std::string name = KeyNameFromSdlKeycode(code);
    if (name.empty()) continue;
    ++named;
    EXPECT_TRUE(IsKnownKeyName(name)) << "the window reports '" << name << "'";
  }
  EXPECT_GE(named, 26 + 10);  // at least the letters and digits
  EXPECT_FALSE(IsKnownKeyName("nosuchkey"));
  EXPECT_FALSE(IsKnownKeyName("Space"));  // names are lower case
}

}  // namespace
}  // namespace gf::engine
