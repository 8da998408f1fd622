/*
 * Checks a coarse grid laid over a shadow map: Mark records casters as squares with a nearest
 * depth, and Reaches asks whether something at a place could receive their shadow. Reset sizes the
 * grid first, and clears it when called again.
 */
#include "engine/render/shadow_cover_grid.h"

#include <gtest/gtest.h>

#include <limits>

namespace gf::engine {
namespace {

TEST(ShadowCoverGrid, ReachesOnlyWhereACasterLiesNearerTheSun) {
  ShadowCoverGrid grid;
  grid.Reset(1024);
  EXPECT_TRUE(grid.Empty());
  EXPECT_FALSE(grid.Reaches({512.f, 512.f}, 2000.f, 1.f)) << "nothing marked";
  grid.Mark({100.f, 100.f}, 10.f, 0.4f);  // cells 5..6 of 16 texels each way
  EXPECT_FALSE(grid.Empty());
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Smaller depths lie nearer the sun. The reach widens the query: 120 - 10 = 110 falls in cell 6,
  // which is marked, while 160 - 10 = 150 falls in cell 9, which is not.
  struct Case {
    const char* what;
    float x, y, reach, farthest;
    bool reached;
  } cases[] = {
      {"over it, farther from the sun", 100.f, 100.f, 1.f, 0.5f, true},
      {"over it, nearer the sun than the caster", 100.f, 100.f, 1.f, 0.3f, false},
      {"beside it, its reach touching the caster's cells", 120.f, 100.f, 10.f, 0.9f, true},
      {"beside it, clear of the caster's cells", 160.f, 100.f, 10.f, 0.9f, false},
      {"wholly off the map", -500.f, 100.f, 10.f, 0.9f, false},
      {"a bad place counts as anywhere", nan, 100.f, 1.f, 0.9f, true},
      {"a bad depth counts as any depth", 100.f, 100.f, 1.f, nan, true},
  };
  for (const Case& c : cases) EXPECT_EQ(grid.Reaches({c.x, c.y}, c.reach, c.farthest), c.reached) << c.what;
}

TEST(ShadowCoverGrid, KeepsTheNearestCasterOfACellAndMarksNothingOffTheMap) {
  ShadowCoverGrid grid;
  grid.Reset(256);
  grid.Mark({-100.f, 50.f}, 20.f, 0.f);
  EXPECT_TRUE(grid.Empty()) << "a caster wholly off the map draws nothing on it";
  grid.Mark({50.f, 50.f}, 1.f, 0.6f);
  grid.Mark({50.f, 50.f}, 1.f, 0.2f);
  // The farther 0.8 comes last, so a cell that kept its latest depth instead of its smallest would
  // fail the 0.3 query below.
  grid.Mark({50.f, 50.f}, 1.f, 0.8f);
  EXPECT_TRUE(grid.Reaches({50.f, 50.f}, 1.f, 0.3f));
  EXPECT_FALSE(grid.Reaches({50.f, 50.f}, 1.f, 0.1f));
  grid.Mark({250.f, 250.f}, 40.f, 0.5f);  // across the corner: the cells on the map
  EXPECT_TRUE(grid.Reaches({255.f, 255.f}, 0.f, 0.9f));
  grid.Reset(256);
  EXPECT_FALSE(grid.Reaches({50.f, 50.f}, 1.f, 0.9f)) << "a reset clears every cell";
}

}  // namespace
}  // namespace gf::engine
