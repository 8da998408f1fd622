// The building generator: pieces that fill their part without gaps or overlaps, convex and wound
// as the renderer wants; the authoring layout; the same seed giving the same files.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "tools/building_generator/building_writer.h"
#include "tools/building_generator/piece_seeds.h"

namespace gf::tools {
namespace {

float Volume(const std::vector<Cell>& cells) {
  float v = 0.f;
  for (const Cell& c : cells) v += c.volume;
  return v;
}

// Every corner lies on or inside every face's plane, and faces wind with cross(b - a, c - a)
// pointing into the piece.
void ExpectConvexAndWound(const Cell& cell) {
  // Adds up the cross products of a triangle fan from the face's first corner, which gives a
  // normal weighted by area, so one very thin triangle does not spoil the direction.
  const auto& p = cell.mesh.positions;
  for (const auto& face : cell.mesh.faces) {
    glm::vec3 inward(0.f);
    for (size_t i = 1; i + 1 < face.size(); ++i)
      inward += glm::cross(p[face[i]] - p[face[0]], p[face[i + 1]] - p[face[0]]);
    // Normalising a vector this short would blow rounding errors up into a random direction, and
    // the checks below would then fail on a sound piece.
    if (glm::length(inward) < 1e-7f) continue;  // a sliver face
    inward = glm::normalize(inward);
    // The centroid shows that the winding points inward; the corner check after it shows
    // convexity, with 1e-4 allowed for rounding.
    EXPECT_GT(glm::dot(inward, cell.centroid - p[face[0]]), 0.f);
    for (const glm::vec3& corner : p) EXPECT_GT(glm::dot(inward, corner - p[face[0]]), -1e-4f);
  }
}

TEST(ConvexCut, CellsFillABoxAndABarrelExactly) {
  Region wall{{-1.f, 0.f, -0.15f}, {1.f, 2.5f, 0.15f}, {}};
  Region barrel{{-0.35f, 0.f, -0.35f}, {0.35f, 0.9f, 0.35f}, {}};
  for (int i = 0; i < 12; ++i) {
    // The twelve side planes face half a step off the axes, at 15, 45, 75 degrees and so on, so
    // the barrel's edges lie at 0, 30, 60 and touch the region's box at x = 0.35. Each plane
    // stands at the radius times cos(15 degrees), about 0.338 from the axis.
    const float a = (i + 0.5f) * 6.2831853f / 12.f;
    const glm::vec3 n(std::cos(a), 0.f, std::sin(a));
    barrel.planes.push_back({n, 0.35f * std::cos(3.14159265f / 12.f)});
  }
  // The twelve-sided base is twelve triangles, each with half its base r sin(15 degrees) and its
  // height r cos(15 degrees). Times the height of 0.9 that is about 0.331, a little less than a
  // round barrel would hold.
  const float barrelVolume =
      12.f * 0.35f * 0.35f * std::sin(3.14159265f / 12.f) * std::cos(3.14159265f / 12.f) * 0.9f;
  for (const auto& [region, volume] : {std::pair{wall, 2.f * 2.5f * 0.3f}, std::pair{barrel, barrelVolume}}) {
    std::vector<glm::vec3> seeds;
    // The seeds step evenly along x, while i * 7 % 20 takes each of twenty heights once, 7 and 20
    // having no common factor; so no two seeds coincide. They lie in the middle of z, inside the
    // barrel as well as the wall.
    for (int i = 0; i < 20; ++i)
      seeds.push_back(region.min +
                      region.Size() * glm::vec3(0.05f + 0.045f * i, (i * 7 % 20) / 20.f + 0.02f, 0.5f));
    const std::vector<Cell> cells = CutRegion(region, seeds);
    EXPECT_GE(cells.size(), 15u);
    EXPECT_NEAR(Volume(cells), volume, volume * 1e-3f);
    for (const Cell& c : cells) ExpectConvexAndWound(c);
    // The uncut region has to give the same volume, so when only the sum of the cells is off, the
    // cutting is at fault and not the region's planes.
    EXPECT_NEAR(WholeRegion(region).volume, volume, volume * 1e-3f);
  }
}

TEST(ConvexCut, AnInsetPieceStandsItsDistanceInsideEveryFace) {
  Region box{{0.f, 0.f, 0.f}, {1.f, 1.f, 1.f}, {}};
  std::vector<Cell> cells = CutRegion(box, {{0.3f, 0.4f, 0.5f}, {0.7f, 0.6f, 0.45f}, {0.5f, 0.2f, 0.8f}});
  ASSERT_EQ(cells.size(), 3u);
  for (Cell& c : cells) {
    // Inset changes the cell in place, so the old planes have to be copied before the call.
    Cell before = c;
    Inset(c, 0.01f);
    ExpectConvexAndWound(c);
    // Each face's plane moved in by 0.01: corners of the inset piece are 0.01 inside the old planes.
    const auto& p = before.mesh.positions;
    for (const auto& face : before.mesh.faces) {
      // Faces wind inward, hence the minus sign for the outward direction. The distance of a
      // corner behind the old plane is then positive, and the smallest one belongs to the face
      // that moved: about 0.01.
      const glm::vec3 out = -glm::normalize(glm::cross(p[face[1]] - p[face[0]], p[face[2]] - p[face[0]]));
      float nearest = 1.f;
      for (const glm::vec3& q : c.mesh.positions) nearest = std::min(nearest, glm::dot(out, p[face[0]] - q));
      EXPECT_NEAR(nearest, 0.01f, 2e-3f);
    }
  }
}

nlohmann::json Parsed(const GeneratedBuilding& b) {
  return nlohmann::json::parse(b.templateJson);
}

TEST(BuildingGenerator, WritesTheAuthoringLayoutWithKindGroupsInOrder) {
  GeneratorDef def{.floors = 2, .width = 8.f, .depth = 8.f, .pieces = 4.f, .seed = 3};
  // The flags follow the order of `names` below: glass first, walls at index 3, props last.
  def.kinds = {false, true, true, true, false, false, false, true};  // no glass, doors, railings or sections
  std::string error;
  const GeneratedBuilding b = GenerateBuilding(def, "meshes/test.gfpack", error);
  ASSERT_TRUE(error.empty()) << error;
  const nlohmann::json root = Parsed(b)["object"];
  ASSERT_EQ(root["children"].size(), 2u);
  // Child 0 of the root holds the eight kind groups and child 1 the geometry that never breaks.
  // Within a part, child 0 leads to the solid mesh and child 1 lists the pieces; the loop relies
  // on these places, not on names.
  const auto& groups = root["children"][0]["children"];
  const char* names[] = {"Glass", "Pillars", "Floors", "Walls", "Doors", "Railings", "Sections", "Props"};
  ASSERT_EQ(groups.size(), 8u) << "absent kinds keep their (empty) group, so the others keep their place";
  int pieces = 0;
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_EQ(groups[k]["name"], names[k]);
    EXPECT_EQ(groups[k]["children"].empty(), !def.kinds[k]);
    for (const auto& part : groups[k]["children"]) {
      ASSERT_EQ(part["children"].size(), 2u);
      EXPECT_EQ(part["children"][0]["children"][0]["components"][0]["type"], "MeshRenderer");
      const auto& list = part["children"][1]["children"];
      EXPECT_FALSE(list.empty());
      pieces += static_cast<int>(list.size());
    }
  }
  // The count the generator reports has to agree with the pieces really written to the template.
  EXPECT_EQ(pieces, b.pieces);
  // Never-breaking geometry: groups of meshes.
  const auto& solid = root["children"][1]["children"];
  ASSERT_FALSE(solid.empty());
  for (const auto& group : solid) EXPECT_FALSE(group["children"].empty());
  // The first 2 is the number of storeys, with one core each, and the second is the plinth and the
  // stair house. A change of `floors` above has to change the first.
  EXPECT_EQ(b.solids, 2 + 2) << "the plinth, a core per storey and the stair house";
}

TEST(BuildingGenerator, TheSameSeedWritesTheSameFilesAndAnotherSeedOthers) {
  GeneratorDef def{.floors = 2, .pieces = 5.f, .seed = 11};
  std::string error;
  const GeneratedBuilding a = GenerateBuilding(def, "meshes/a.gfpack", error);
  const GeneratedBuilding again = GenerateBuilding(def, "meshes/a.gfpack", error);
  // The pack's name stays the same for all three, so the seed alone can make the last one differ.
  def.seed = 12;
  const GeneratedBuilding other = GenerateBuilding(def, "meshes/a.gfpack", error);
  EXPECT_EQ(a.templateJson, again.templateJson);
  EXPECT_EQ(a.packBytes, again.packBytes);
  EXPECT_NE(a.packBytes, other.packBytes);
  // Equal bytes could be equally broken, so the pack is also read back.
  auto pack = engine::ParseMeshPack(a.packBytes, "a.gfpack");
  ASSERT_TRUE(pack) << pack.error();
}

TEST(BuildingGenerator, MorePiecesPerPartCutFinerAndAWallBreaksFinestInItsMiddle) {
  std::string error;
  const GeneratedBuilding coarse = GenerateBuilding({.floors = 1, .pieces = 3.f}, "meshes/c.gfpack", error);
  const GeneratedBuilding fine = GenerateBuilding({.floors = 1, .pieces = 12.f}, "meshes/f.gfpack", error);
  // Index 3 is the walls. Four times the pieces are asked for but only half as many again are
  // demanded, in whole numbers: 9 coarse pieces would need more than 13 fine ones.
  EXPECT_GT(fine.piecesOfKind[3], coarse.piecesOfKind[3] * 3 / 2) << "small parts keep their least count";

  // A 3 x 2.6 wall in 60 chunks: those whose centre lies in the middle third are smaller.
  const Region wall{{-1.5f, 0.f, -0.15f}, {1.5f, 2.6f, 0.15f}, {}};
  PieceSeeds seeds(5);
  const std::vector<Cell> cells = CutRegion(wall, seeds.Make(wall, 60, CutStyle::Chunks));
  ASSERT_EQ(cells.size(), 60u);
  float middle = 0.f, outer = 0.f;
  int middleCount = 0, outerCount = 0;
  for (const Cell& c : cells) {
    // The wall is 3 wide round x = 0 and 2.6 high round y = 1.3, so its middle third reaches 0.5
    // to either side and about 0.43 up and down, taken as 0.45.
    const bool inMiddle = std::abs(c.centroid.x) < 0.5f && std::abs(c.centroid.y - 1.3f) < 0.45f;
    (inMiddle ? middle : outer) += c.volume;
    ++(inMiddle ? middleCount : outerCount);
  }
  // The averages below divide by the counts, so an empty middle has to stop the test here.
  ASSERT_GT(middleCount, 0);
  EXPECT_LT(middle / middleCount, 0.5f * outer / outerCount);

  // Glass shards run through the pane's whole thickness.
  const Region pane{{-0.7f, 0.f, -0.03f}, {0.7f, 1.4f, 0.03f}, {}};
  for (const Cell& c : CutRegion(pane, seeds.Make(pane, 8, CutStyle::Shards))) {
    // Both start outside the pane's range of -0.03 to 0.03, so the first corner replaces them. A
    // shard cut short in depth would span less than 0.06.
    float lo = 1.f, hi = -1.f;
    for (const glm::vec3& p : c.mesh.positions) lo = std::min(lo, p.z), hi = std::max(hi, p.z);
    EXPECT_NEAR(hi - lo, 0.06f, 1e-5f);
  }
}

}  // namespace
}  // namespace gf::tools
