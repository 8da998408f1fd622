// The level through the real program: a shotgun volley fired straight ahead at the start of level 1
// passes its still 3x gate, and the dump shows more player bullets in flight than the gun fired.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(GateProgram, AVolleyThroughTheFirstLevelsGateShowsMoreBulletsThanTheGunFired) {
  const fs::path folder = fs::temp_directory_path() / ("gf_gate_program_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "input.txt") << "30 down 540 900\n40 up\n";
  const std::string command = std::string(GF_GATEFIRE_BIN) + " --headless --scene 3 --frames 60 --settings " +
                              (folder / "s.db").string() + " --input " + (folder / "input.txt").string() +
                              " --dump " + (folder / "state.json").string() + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  std::ifstream in(folder / "state.json");
  const nlohmann::json dump = nlohmann::json::parse(in);
  fs::remove_all(folder);

  const std::string parent = "/PooledObjects/PlayerBulletParent/";
  int inFlight = 0, entries = 0;
  for (const auto& o : dump["objects"]) {
    const std::string path = o["path"];
    if (path.rfind(parent, 0) != 0 || path.find('/', parent.size()) != std::string::npos) continue;
    if (o["activeInTree"]) ++inFlight;
  }
  for (const auto& line : dump["log"]) entries += line == "aa" ? 1 : 0;
  constexpr int kVolley = 10;  // guns/shotgun.json bulletCapacite, the starting gun
  EXPECT_GT(inFlight, kVolley);
  EXPECT_GT(entries, 0) << "no bullet entered a gate";
}

}  // namespace
