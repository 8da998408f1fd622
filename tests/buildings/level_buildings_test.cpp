// The levels' generated towers: what their generator command lines write, and what the levels
// set up from them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/physics/collider.h"
#include "game/destruction/building_manager.h"
#include "game/destruction/solid_part.h"
#include "tests/player/range_run.h"
#include "tools/building_generator/building_writer.h"

namespace gf::game::testing {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct LevelTower {
  std::string scene;
  std::string name;
  tools::GeneratorDef def;  // as tools/levels/make_levels.py runs the generator
};

// The towers as the level descriptions (assets/scenes/levels/level_N.json) give them.
std::vector<LevelTower> TowersOfTheLevels() {
  std::vector<LevelTower> towers;
  const std::filesystem::path levels = std::filesystem::path(GF_ASSET_DIR) / "scenes" / "levels";
  for (int n = 1; std::filesystem::exists(levels / ("level_" + std::to_string(n) + ".json")); ++n) {
    const nlohmann::json d =
        nlohmann::json::parse(ReadFile(levels / ("level_" + std::to_string(n) + ".json")));
    const nlohmann::json& t = d["tower"];
    LevelTower tower{.scene = "assets/scenes/" + d["scene"].get<std::string>() + ".json",
                     .name = "tower_" + d["scene"].get<std::string>()};
    tools::GeneratorDef& def = tower.def;
    def.floors = t["floors"];
    def.width = t["width"];
    def.depth = t["depth"];
    def.storeyHeight = t.value("storeyHeight", def.storeyHeight);
    def.windowsPerSide = t.value("windows", 0);
    def.pieces = t.value("pieces", 6.f);
    def.seed = t.value("seed", 1u);
    def.palette = t.value("palette", std::string("sand"));
    if (t.contains("kinds")) {
      def.kinds.fill(false);
      std::stringstream words(t["kinds"].get<std::string>());
      for (std::string word; std::getline(words, word, ',');)
        for (int k = 1; k <= tools::kKindCount; ++k) {
          std::string group = tools::KindGroupName(static_cast<tools::PartKind>(k));
          for (char& c : group) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          if (group == word) def.kinds[k - 1] = true;
        }
    }
    towers.push_back(tower);
  }
  return towers;
}

class LevelTowerTest : public ::testing::TestWithParam<LevelTower> {};

TEST_P(LevelTowerTest, CommittedFilesAreWhatTheCommandLineWrites) {
  const LevelTower& t = GetParam();
  std::string error;
  const tools::GeneratedBuilding b = tools::GenerateBuilding(t.def, "meshes/" + t.name + ".gfpack", error);
  ASSERT_TRUE(error.empty()) << error;
  const std::filesystem::path assets(GF_ASSET_DIR);
  EXPECT_TRUE(b.templateJson == ReadFile(assets / "templates" / (t.name + ".json")))
      << "regenerate with scripts/make-levels.sh";
  EXPECT_TRUE(b.packBytes == ReadFile(assets / "meshes" / (t.name + ".gfpack")));
  EXPECT_GE(b.pieces, 300) << "a tower worth shooting at";
}

TEST_P(LevelTowerTest, TheLevelSetsUpEveryPartWithoutAComplaint) {
  RangeRun run({.scene = GetParam().scene});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(1);
  for (const std::string& line : run.engine.log().lines())
    EXPECT_EQ(line.rfind("building: ", 0), std::string::npos) << line;
  std::vector<SolidPart*> parts;
  run.Find("/Tower")->FindAllInChildren(parts, true);
  ASSERT_FALSE(parts.empty());
  size_t pieces = 0;
  for (SolidPart* part : parts) {
    EXPECT_GE(part->piecesHealth(), 1) << part->object().Path() << ": at least one health point a piece";
    pieces += part->shatteredPartList.size();
  }
  EXPECT_GE(pieces, 300u);
  // The floors' platforms, one per floor strip.
  int platforms = 0;
  for (SolidPart* part : parts) platforms += part->platform() != nullptr;
  EXPECT_GT(platforms, 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelTowerTest, ::testing::ValuesIn(TowersOfTheLevels()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace gf::game::testing
