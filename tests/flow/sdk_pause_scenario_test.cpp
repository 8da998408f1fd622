// The social SDK covering the game, driven by the sdk-hide / sdk-show script verbs: timed routines
// and tweens stand still while hidden and go on when shown. In process, and through the real
// gatefire binary with its dump files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/scene.h"
#include "engine/tween/tween_system.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

// The social calls as "hideGame shown=false", oldest first.
std::vector<std::string> SocialCalls(const nlohmann::json& dump) {
  std::vector<std::string> out;
  for (const auto& r : dump["social"]) {
    std::string call = r["call"];
    // Only records with this field get a suffix: false gives "hideGame hidden" and true gives
    // "hideGame shown". Other calls keep their bare name.
    if (r.contains("isGameShown")) call += r["isGameShown"].get<bool>() ? " shown" : " hidden";
    out.push_back(call);
  }
  return out;
}

TEST(SdkPause, HidingStandsTheLogoWaitAndATweenStillUntilShown) {
  // The logo waits 1.5 s (90 frames) before the loading scene; 120 hidden frames push that back.
  GameRun run({.script = {"30 sdk-hide", "150 sdk-show"}});
  ASSERT_TRUE(run.ok()) << run.error();
  engine::SceneObject* title = run.engine().activeScene()->FindPath("/Canvas/Title");
  ASSERT_NE(title, nullptr);
  // The tween lasts 4 s, or 240 frames, so it is only about 0.5 s in at the hide and still has far
  // to go after the show.
  engine::TweenSystem::Of(run.engine()).MoveLocalYTo(title->transform(), 1000.f, 4.f);

  // Two frames past the hide verb, so the pause is in force before the position and time are
  // noted.
  run.Frames(32);
  EXPECT_EQ(run.engine().time().timeScale, 0.f);
  const float yWhenHidden = title->transform().localPosition().y;
  const double timeWhenHidden = run.time();
  run.Frames(100);  // frame 132: 2.2 s of frames, but the game stood still since frame 30
  EXPECT_EQ(run.activeIndex(), 0) << "the logo's wait went on while the game was hidden";
  EXPECT_FLOAT_EQ(title->transform().localPosition().y, yWhenHidden) << "a tween moved while hidden";
  // Game time itself must stop, not just the things that wait on it.
  EXPECT_DOUBLE_EQ(run.time(), timeWhenHidden);

  run.Frames(20);  // frame 152: shown again
  EXPECT_EQ(run.engine().time().timeScale, 1.f);
  EXPECT_GT(title->transform().localPosition().y, yWhenHidden) << "the tween did not resume";
  const int more = run.FramesUntilScene(1, 200);
  ASSERT_GE(more, 0);
  // 30 frames of the wait pass before the hide and 60 after the show, so loading is due at frame
  // 90 + 120 = 210. A wait started afresh would end near 240.
  EXPECT_NEAR(run.frame(), 90 + 120, 3) << "the wait should resume where it stood";

  EXPECT_EQ(SocialCalls(run.Dump()), (std::vector<std::string>{"initialize", "initEnd", "activateApp",
                                                               "hideGame hidden", "hideGame shown"}));
}

// Runs the real program; returns its exit code, with stderr in `errors`.
int RunGatefire(const std::string& args, std::string& errors) {
  // The process id keeps test programs running side by side from sharing one file.
  const auto errPath = std::filesystem::temp_directory_path() / ("gf_flow_err_" + std::to_string(::getpid()));
  const std::string command =
      std::string(GF_GATEFIRE_BIN) + " " + args + " 2>" + errPath.string() + " >/dev/null";
  // system() returns a wait status and not the exit code, so it is decoded below; -1 stands for a
  // shell that did not exit normally.
  const int status = std::system(command.c_str());
  std::ifstream in(errPath);
  // The file has to be read before it is removed on the next line.
  errors.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(errPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json ReadJson(const std::filesystem::path& p) {
  std::ifstream in(p);
  // With exceptions switched off, a missing or malformed file gives a discarded value instead of
  // throwing here.
  return nlohmann::json::parse(in, nullptr, false);
}

// Gives each test a folder for its script, settings and dumps, made before the test and removed
// with all its contents after it, so no stored counter carries over.
class Program : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string Script(const std::string& text) {
    const auto p = folder / "input.txt";
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // path reaches the program.
    std::ofstream(p) << text;
    return p.string();
  }
  // The trailing space matters, as callers append their own options directly.
  std::string Common() { return "--headless --settings " + (folder / "s.db").string() + " "; }
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("gf_flow_program_" + std::to_string(::getpid()));
};

TEST_F(Program, TheSdkVerbsPauseTheLaunchAndTheDumpShowsTheRecordedCalls) {
  std::string errors;
  const auto dump = folder / "state.json";
  // The hide spans frames 30 to 150, so loading comes near frame 210 and the level soon after 300.
  // The dump at 120 falls in the pause, the one at 240 in the loading scene, and the final one at
  // 420 in the level.
  const int code = RunGatefire(Common() + "--frames 420 --input " + Script("30 sdk-hide\n150 sdk-show\n") +
                                   " --dump " + dump.string() + " --dump-every 120",
                               errors);
  ASSERT_EQ(code, 0) << errors;
  const auto at120 = ReadJson(folder / "state.120.json");
  const auto at240 = ReadJson(folder / "state.240.json");
  const auto last = ReadJson(dump);
  EXPECT_EQ(at120["timeScale"], 0.0);
  EXPECT_EQ(at120["scene"]["index"], 0) << "hidden: the logo still waits";
  EXPECT_EQ(at240["scene"]["index"], 1);
  EXPECT_EQ(last["scene"]["name"], "level_1") << "loading 1.5 s after it came, plus the load";
  EXPECT_EQ(GameRun::Progressions(last), (std::vector<std::string>{"start Level_001"}));
  // The first activateApp follows the initialisation, the last one the level load.
  EXPECT_EQ(SocialCalls(last),
            (std::vector<std::string>{"initialize", "initEnd", "activateApp", "hideGame hidden",
                                      "hideGame shown", "activateApp"}));
  EXPECT_EQ(last["haptics"], nlohmann::json::array()) << "nothing in a launch plays a haptic";
}

TEST_F(Program, AnSdkVerbWithArgumentsIsAScriptError) {
  std::string errors;
  // A script error ends the program with exit code 2, told apart from a crash or a normal run.
  EXPECT_EQ(RunGatefire(Common() + "--frames 5 --input " + Script("3 sdk-hide now\n"), errors), 2);
  EXPECT_NE(errors.find("sdk-hide takes no arguments"), std::string::npos) << errors;
}

}  // namespace
}  // namespace gf::game::testing
