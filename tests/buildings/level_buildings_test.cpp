// The levels' generated towers: what their generator command lines write, and what the levels
// set up from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/physics/collider.h"
#include "game/destruction/building_manager.h"
#include "game/destruction/solid_part.h"
#include "tests/player/range_run.h"
#include "tools/building_generator/building_writer.h"

namespace gf::game::testing {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are on disk for the comparison. A file that cannot be
  // opened reads as an empty string, so the comparison fails and nothing throws.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bounds on pieces are wide enough to leave the exact count to the file comparison. The lower
// one is checked twice: on the generator's output and on the loaded level.
struct LevelTower {
  const char* scene;
  const char* name;
  tools::GeneratorDef def;  // as assets/scenes/README.md runs the generator
  int piecesAtLeast, piecesAtMost;
};

const LevelTower kTowers[] = {
    {"assets/scenes/level_1.json",
     "tower_level_1",
     {.floors = 4, .width = 10.f, .depth = 10.f, .pieces = 5.f, .seed = 11},
     900,
     1300},
    {"assets/scenes/level_2.json",
     "tower_level_2",
     {.floors = 6, .width = 12.f, .depth = 12.f, .pieces = 8.f, .seed = 23, .palette = "slate"},
     2700,
     3300},
};

class LevelTowerTest : public ::testing::TestWithParam<LevelTower> {};

TEST_P(LevelTowerTest, CommittedFilesAreWhatTheCommandLineWrites) {
  const LevelTower& t = GetParam();
  std::string error;
  const tools::GeneratedBuilding b =
      tools::GenerateBuilding(t.def, std::string("meshes/") + t.name + ".gfpack", error);
  ASSERT_TRUE(error.empty()) << error;
  const std::filesystem::path assets(GF_ASSET_DIR);
  // Compared inside EXPECT_TRUE, so a mismatch prints the hint below and not two whole files.
  EXPECT_TRUE(b.templateJson == ReadFile(assets / "templates" / (std::string(t.name) + ".json")))
      << "regenerate with the command line in assets/scenes/README.md";
  EXPECT_TRUE(b.packBytes == ReadFile(assets / "meshes" / (std::string(t.name) + ".gfpack")));
  EXPECT_GE(b.pieces, t.piecesAtLeast);
  EXPECT_LE(b.pieces, t.piecesAtMost);
}

TEST_P(LevelTowerTest, TheLevelSetsUpEveryPartWithoutAComplaint) {
  RangeRun run({.scene = GetParam().scene});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(1);
  // Searching backwards from position 0 can match only at the start of a line, so other lines that
  // mention a building do not count.
  for (const std::string& line : run.engine.log().lines())
    EXPECT_EQ(line.rfind("building: ", 0), std::string::npos) << line;
  std::vector<SolidPart*> parts;
  run.Find("/Tower")->FindAllInChildren(parts, true);
  ASSERT_FALSE(parts.empty());
  size_t pieces = 0;
  for (SolidPart* part : parts) {
    EXPECT_GE(part->piecesHealth(), 1) << part->object().Path() << ": at least one health point a piece";
    // Counted from the lists the parts hold after set-up, so pieces that were generated but not
    // taken up by a part would pull the sum under the bound.
    pieces += part->shatteredPartList.size();
  }
  EXPECT_GE(pieces, static_cast<size_t>(GetParam().piecesAtLeast));
  // The floors' platforms, one per floor strip.
  int platforms = 0;
  // Adds 1 for each part that has a platform; parts without one return null and add nothing.
  for (SolidPart* part : parts) platforms += part->platform() != nullptr;
  EXPECT_GT(platforms, 0);
}

// The tower's name becomes the test's suffix. GoogleTest accepts only letters, digits and
// underscores there and wants each name once, so a new tower's name must keep to that.
INSTANTIATE_TEST_SUITE_P(Levels, LevelTowerTest, ::testing::ValuesIn(kTowers),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gf::game::testing
