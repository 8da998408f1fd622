/*
 * Checks the layer table: which number a layer name maps to and which pairs of layers collide.
 * Some tests load the game's own layers.json through GameLayers, so an edit to that file that
 * drops a needed name or changes a tested pair fails here. The others hand small JSON texts to
 * ParseLayerTable, or a missing path to LoadLayerTable, to pin down defaults and error messages.
 * Both functions give a table or nothing, and explain a failure in the error string when they are
 * passed one.
 */
#include "engine/data/layer_file.h"

#include <gtest/gtest.h>

#include <string>

namespace gf::engine {
namespace {

LayerTable GameLayers() {
  std::string error;
  auto table = LoadLayerTable(std::string(GF_ASSET_DIR) + "/layers.json", &error);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used in a
  // function that returns one. After a failure the caller goes on with an empty table.
  EXPECT_TRUE(table) << error;
  return table ? *table : LayerTable{};
}

TEST(LayerTableTest, GameTableNamesTheLayersTheGameLooksUp) {
  const LayerTable table = GameLayers();
  EXPECT_EQ(table.NameToLayer("World"), 0);
  // An unknown name gives -1, so 0 or more means that the table has the layer.
  for (const char* name :
       {"PlayerBullet", "EnemyBullet", "Player", "Enemy", "Glass", "EnemyAvoidLook", "OnlyEnemy"})
    EXPECT_GE(table.NameToLayer(name), 0) << name;
  EXPECT_FALSE(table.LayerToName(11).empty()) << "the enemy platform goes on layer 11 by number";
}

TEST(LayerTableTest, GameMatrixKeepsBulletsOffTheirShooters) {
  const LayerTable table = GameLayers();
  // Each pair is asked in one order only. That is enough because the parser refuses a table whose
  // rows disagree, as the "not symmetric" case below shows.
  const auto layer = [&](const char* name) { return table.NameToLayer(name); };
  EXPECT_FALSE(table.Collides(layer("PlayerBullet"), layer("Player")));
  EXPECT_FALSE(table.Collides(layer("PlayerBullet"), layer("PlayerBullet")));
  EXPECT_FALSE(table.Collides(layer("EnemyBullet"), layer("Enemy")));
  EXPECT_FALSE(table.Collides(layer("EnemyBullet"), layer("EnemyBullet")));
  EXPECT_TRUE(table.Collides(layer("PlayerBullet"), layer("Enemy")));
  EXPECT_TRUE(table.Collides(layer("EnemyBullet"), layer("Player")));
  EXPECT_TRUE(table.Collides(layer("PlayerBullet"), layer("Glass")));
  EXPECT_TRUE(table.Collides(11, layer("Enemy")));
  EXPECT_FALSE(table.Collides(11, layer("World"))) << "floor pieces overlap the platform";
  EXPECT_TRUE(table.Collides(layer("World"), layer("World")));
}

TEST(LayerTableTest, UnknownNamesFindNothing) {
  const LayerTable table = GameLayers();
  EXPECT_EQ(table.NameToLayer("glass"), -1) << "names are case-sensitive";
  EXPECT_EQ(table.NameToLayer("NoSuchLayer"), -1);
  EXPECT_EQ(table.NameToLayer(""), -1);
  EXPECT_EQ(table.MaskOf({"NoSuchLayer"}), 0u);
  // An unknown name adds no bit and does not spoil the known ones. A layer numbered 8 would give 1
  // << 8, which is 256.
  EXPECT_EQ(table.MaskOf({"Glass", "NoSuchLayer"}), 1u << table.NameToLayer("Glass"));
}

struct BadTable {
  const char* json;
  const char* expectedText;
};

class LayerTableErrorTest : public testing::TestWithParam<BadTable> {};

TEST_P(LayerTableErrorTest, NamesTheFileAndTheFault) {
  std::string error;
  EXPECT_FALSE(ParseLayerTable(GetParam().json, "bad_layers.json", &error));
  EXPECT_NE(error.find("bad_layers.json"), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().expectedText), std::string::npos) << error;
}

// 32 is the first number past the valid range. In the last case A lists B while B's own row is
// empty, so the two rows contradict each other; leaving B's row out altogether would be accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerTableErrorTest,
    testing::Values(BadTable{"{ \"layers\": ", "bad JSON"}, BadTable{"[]", "expected an object"},
                    BadTable{R"({"layers": {"A": 32}})", "outside 0..31"},
                    BadTable{R"({"layers": {"A": 1.5}})", "whole number"},
                    BadTable{R"({"layers": {"A": 3, "B": 3}})", "share number 3"},
                    BadTable{R"({"layers": {"A": 0}, "collisions": {"B": []}})", "unknown layer \"B\""},
                    BadTable{R"({"layers": {"A": 0}, "collisions": {"A": ["C"]}})", "not a layer name"},
                    BadTable{R"({"layers": {"A": 0, "B": 1}, "collisions": {"A": ["B"], "B": []}})",
                             "not symmetric"}));

TEST(LayerTableTest, MissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(LoadLayerTable("/nonexistent/layers.json", &error));
  EXPECT_NE(error.find("/nonexistent/layers.json"), std::string::npos) << error;
}

TEST(LayerTableTest, RowlessLayersMeetWhateverDoesNotExcludeThem) {
  // Only A has a row. It leaves out C, so 0 and 2 do not meet, while B and C, having no rows, meet
  // each other and C meets itself.
  auto table =
      ParseLayerTable(R"({"layers": {"A": 0, "B": 1, "C": 2}, "collisions": {"A": ["A", "B"]}})", "t");
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->Collides(0, 1));
  EXPECT_FALSE(table->Collides(0, 2));
  EXPECT_TRUE(table->Collides(1, 2));
  EXPECT_TRUE(table->Collides(2, 2));
}

// Layer 0 is "World" in scene files, the dump and physics alike, also when the file leaves it out.
TEST(LayerTableTest, LayerZeroIsWorldUnlessTheFileNamesIt) {
  auto unnamed = ParseLayerTable(R"({"layers": {"Glass": 8}})", "t");
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->LayerToName(0), "World");
  // World is layer 0, so its mask is 1 << 0, which is 1.
  EXPECT_EQ(unnamed->MaskOf({"World"}), 1u);
  auto named = ParseLayerTable(R"({"layers": {"Ground": 0}})", "t");
  ASSERT_TRUE(named);
  EXPECT_EQ(named->LayerToName(0), "Ground");
  // A name given to layer 0 in the file replaces the default one, so World is then unknown.
  EXPECT_EQ(named->NameToLayer("World"), -1);
}

}  // namespace
}  // namespace gf::engine
