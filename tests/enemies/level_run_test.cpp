// Levels played by the program from the command line, read from their state dumps: a player who
// only starts play and stands in view of a guard (level 2) loses; a script that circles the tower
// and fires at every guard where the level file puts it (level 1) wins.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gf::game::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The player's drag: degrees a second per pixel of sideways offset, units a second per pixel up.
constexpr float kTurnPerPixel = 0.15f;
constexpr float kClimbPerPixel = 0.01f;
constexpr int kDrag = 300;  // pixels
constexpr float kFps = 60.f;

class LevelRun : public ::testing::Test {
 protected:
  fs::path folder = fs::temp_directory_path() / ("gf_enemies_level_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(folder); }
  void TearDown() override { fs::remove_all(folder); }

  // Runs level 2 (the first where a guard sees the player from the start) headless for `frames` with the
  // script; the final dump, or null on failure.
  json Play(const std::vector<std::string>& script, int frames, const std::string& scene = "4") {
    std::ofstream(folder / "input.txt") << [&] {
      std::string text;
      for (const std::string& line : script) text += line + "\n";
      return text;
    }();
    const std::string command = std::string("'") + GF_GATEFIRE_BIN + "' --headless --scene " + scene +
                                " --seed 7 --frames " + std::to_string(frames) + " --settings '" +
                                (folder / "s.db").string() + "' --input '" + (folder / "input.txt").string() +
                                "' --dump '" + (folder / "dump.json").string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(folder / "dump.json");
    return json::parse(in, nullptr, false);
  }
};

json Component(const json& dump, const std::string& path, const std::string& type) {
  for (const json& o : dump["objects"])
    if (o["path"] == path)
      for (const json& c : o["components"])
        if (c["type"] == type) return c["fields"];
  return nullptr;
}

std::vector<json> Enemies(const json& dump) {
  std::vector<json> out;
  for (const json& o : dump["objects"])
    for (const json& c : o["components"])
      if (c["type"] == "Enemy") out.push_back(c["fields"]);
  return out;
}

int State(const json& dump) {
  return Component(dump, "/Managers", "GameManager")["currentGameState"].get<int>();
}

TEST_F(LevelRun, StandingStillInViewOfAGuardLosesTheLevel) {
  const json dump = Play({"10 down 540 300", "11 up"}, 2400);
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(State(dump), 4) << "Lose";
  EXPECT_EQ(Component(dump, "/MovementBase/Player", "PlayerController")["playerCurrentHealth"], 0.f);
  int seeing = 0;
  for (const json& e : Enemies(dump)) seeing += e["isPlayerDetected"].get<bool>();
  EXPECT_GE(seeing, 1);
}

// Circles to each guard's side of the tower in turn (the player looks at the tower's axis), climbs
// to its chest and fires a row of shots; four times round, since floors break and guards fall.
std::vector<std::string> HuntScript(const json& level, float topHeight) {
  struct Target {
    float angle, height;
    int shots;
  };
  std::vector<Target> targets;
  for (const json& o : level["objects"])
    if (o.value("name", "") == "Enemies")
      for (const json& e : o["children"]) {
        const float x = e["position"][0], y = e["position"][1], z = e["position"][2];
        const bool onRoof = e["name"].get<std::string>().rfind("Roof", 0) == 0;
        targets.push_back({std::atan2(-z, x) * 180.f / static_cast<float>(M_PI),
                           std::min(y + 1.45f, topHeight), onRoof ? 5 : 15});
      }
  std::sort(targets.begin(), targets.end(),
            [](const Target& a, const Target& b) { return a.angle < b.angle; });

  std::vector<std::string> lines = {"10 down 540 300", "11 up"};
  int frame = 40;
  float angle = 0.f, height = 6.f;
  const auto drag = [&](int dx, int dy, int frames) {
    lines.push_back(std::to_string(frame) + " down 540 960");
    lines.push_back(std::to_string(frame + 1) + " move " + std::to_string(540 + dx) + " " +
                    std::to_string(960 + dy));
    lines.push_back(std::to_string(frame + 1 + frames) + " up");
    frame += frames + 30;
  };
  for (int round = 0; round < 4; ++round)
    for (const Target& t : targets) {
      const float turn = std::remainder(t.angle - angle, 360.f);
      if (int n = static_cast<int>(std::lround(std::abs(turn) / (kDrag * kTurnPerPixel / kFps)))) {
        drag(turn > 0.f ? -kDrag : kDrag, 0, n);  // a drag to the right lowers the angle
      }
      angle = t.angle;
      const float climb = t.height - height;
      if (int n = static_cast<int>(std::lround(std::abs(climb) / (kDrag * kClimbPerPixel / kFps)))) {
        drag(0, climb > 0.f ? kDrag : -kDrag, n);
      }
      height = t.height;
      for (int s = 0; s < t.shots; ++s, frame += 24) {
        lines.push_back(std::to_string(frame) + " down 540 960");
        lines.push_back(std::to_string(frame + 1) + " up");
      }
    }
  return lines;
}

TEST_F(LevelRun, ScriptedShotsThatKillEveryGuardWinTheLevel) {
  // Level 1: its guards behind glass on the east and north faces.
  std::ifstream in(std::string(GF_ASSET_DIR) + "/scenes/level_1.json");
  const json level = json::parse(in, nullptr, false);
  ASSERT_FALSE(level.is_discarded());
  const std::vector<std::string> script = HuntScript(level, 10.f);
  const int lastFrame = std::stoi(script.back().substr(0, script.back().find(' ')));
  const json dump = Play(script, lastFrame + 120, "3");
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(State(dump), 3) << "Win";
  const std::vector<json> enemies = Enemies(dump);
  EXPECT_GE(enemies.size(), 4u);
  for (const json& e : enemies) EXPECT_FALSE(e["isAlive"].get<bool>());
  const json list = Component(dump, "/Managers", "EnemyManager");
  EXPECT_EQ(list["killedEnemy"], list["totalEnemy"]);
  EXPECT_GT(Component(dump, "/MovementBase/Player", "PlayerController")["playerCurrentHealth"], 0.f);
}

}  // namespace
}  // namespace gf::game::testing
