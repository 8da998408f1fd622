// What hides what on the CPU: a piece is left out only when every pixel centre it can reach is
// covered nearer, by occluders that cover only what they surely cover.
#include "engine/render/occlusion_buffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace gf::engine {
namespace {

std::vector<glm::vec2> Rect(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST(OcclusionBuffer, HidesOnlyWhatIsWhollyBehindAndCovered) {
  OcclusionBuffer buffer;
  buffer.Reset({64, 48});
  buffer.AddOccluder(Rect(10.f, 10.f, 40.f, 30.f), 10.f);  // at most 10 away everywhere inside
  struct Case {
    const char* what;
    std::vector<glm::vec2> outline;
    float nearest;
    bool hidden;
  } cases[] = {
      {"wholly behind it", Rect(15.f, 12.f, 30.f, 25.f), 12.f, true},
      {"in front of it", Rect(15.f, 12.f, 30.f, 25.f), 5.f, false},
      {"no farther than its farthest point", Rect(15.f, 12.f, 30.f, 25.f), 10.f, false},
      {"behind, one column past its edge", Rect(15.f, 12.f, 40.6f, 25.f), 12.f, false},
      {"behind, reaching a centre only by a hair", Rect(15.f, 12.f, 40.47f, 25.f), 12.f, false},
      {"behind, reaching a centre left of it by a hair", Rect(9.52f, 12.f, 30.f, 25.f), 12.f, false},
      {"behind, just inside the occluder's edge", Rect(10.2f, 10.2f, 39.8f, 29.8f), 12.f, true},
      {"behind, off the buffer", Rect(100.f, 12.f, 120.f, 25.f), 12.f, false},
      {"a sliver between pixel centres", Rect(20.6f, 12.f, 21.4f, 12.2f), 12.f, false},
      {"a triangle behind", {{12.f, 12.f}, {38.f, 12.f}, {25.f, 28.f}}, 50.f, true},
  };
  for (const Case& c : cases) EXPECT_EQ(buffer.Hides(c.outline, c.nearest), c.hidden) << c.what;
}

// Pieces side by side leave no crack where they meet, wherever the seam falls between the pixel
// centres (a centre on the seam itself is left to neither): what lies behind the seam is hidden.
// A gap of one pixel centre between them is not covered.
TEST(OcclusionBuffer, OccludersSideBySideLeaveNoCrack) {
  for (const float seam : {20.f, 20.3f, 21.f, 21.7f}) {
    for (const float rowSeam : {15.f, 16.25f}) {
      OcclusionBuffer buffer;
      buffer.Reset({63, 47});  // odd: the last column and row of cells are half outside
      buffer.AddOccluder(Rect(5.f, 5.f, seam, rowSeam), 8.f);
      buffer.AddOccluder(Rect(seam, 5.f, 40.f, rowSeam), 9.f);
      buffer.AddOccluder(Rect(5.f, rowSeam, 40.f, 30.f), 7.f);
      EXPECT_TRUE(buffer.Hides(Rect(10.f, 8.f, 35.f, 25.f), 9.5f)) << "seams at " << seam << ", " << rowSeam;
      EXPECT_FALSE(buffer.Hides(Rect(10.f, 8.f, 35.f, 25.f), 8.5f))
          << "the farther part of the cover is nearer than the piece only by 8.5";
    }
  }
  OcclusionBuffer gap;
  gap.Reset({64, 48});
  gap.AddOccluder(Rect(5.f, 5.f, 20.f, 30.f), 8.f);
  gap.AddOccluder(Rect(21.f, 5.f, 40.f, 30.f), 8.f);  // the centres at x = 20.5 are bare
  EXPECT_FALSE(gap.Hides(Rect(10.f, 8.f, 35.f, 25.f), 20.f));
  EXPECT_TRUE(gap.Hides(Rect(22.f, 8.f, 35.f, 25.f), 20.f));
}

// A slab seen at a slant covers at the depth its face has in each cell, not at its farthest
// corner; a piece's own faces say how near it is there. Within a cell each is taken at its worst:
// the cover at the cell's farthest centre, the piece at its nearest.
TEST(OcclusionBuffer, FacePlanesGiveTheDepthCellByCell) {
  // From 5 away at x = 10 to 15 away at x = 50: 1/w falls evenly across the screen.
  const DepthPlane slant{(1.f / 15.f - 0.2f) / 40.f, 0.f, 10.f, 10.f, 0.2f};
  const DepthPlane behindSlant{slant.a / 1.01f, 0.f, 10.f, 10.f, slant.u0 / 1.01f};  // 1 % farther
  const DepthPlane atNine{0.f, 0.f, 0.f, 0.f, 1.f / 9.f};
  struct Case {
    const char* what;
    std::vector<glm::vec2> outline;
    float nearest;
    std::vector<DepthPlane> cover, facing;
    bool hidden;
  } cases[] = {
      {"behind its near half", Rect(12.f, 12.f, 25.f, 28.f), 9.f, {slant}, {}, true},
      {"the same, the cover at its farthest corner", Rect(12.f, 12.f, 25.f, 28.f), 9.f, {}, {}, false},
      {"behind its far half, nearer than its farthest corner",
       Rect(35.f, 12.f, 48.f, 28.f),
       12.f,
       {slant},
       {},
       false},
      {"its nearest corner in front, its face behind",
       Rect(12.f, 12.f, 25.f, 28.f),
       4.f,
       {slant},
       {atNine},
       true},
      {"a face 1 % behind the cover's", Rect(12.f, 12.f, 48.f, 28.f), 4.f, {slant}, {behindSlant}, false},
  };
  for (const Case& c : cases) {
    OcclusionBuffer buffer;
    buffer.Reset({64, 48});
    buffer.AddOccluder(Rect(10.f, 10.f, 50.f, 30.f), 15.f, c.cover);
    EXPECT_EQ(buffer.Hides(c.outline, c.nearest, c.facing), c.hidden) << c.what;
  }
}

TEST(OcclusionBuffer, WhatReachesNoPixelCentreIsKnown) {
  OcclusionBuffer buffer;
  buffer.Reset({64, 48});
  EXPECT_TRUE(buffer.ReachesNothing(Rect(20.6f, 12.f, 21.4f, 12.2f))) << "a sliver between centres";
  EXPECT_TRUE(buffer.ReachesNothing(Rect(100.f, 12.f, 120.f, 25.f))) << "off the buffer";
  EXPECT_FALSE(buffer.ReachesNothing(Rect(20.6f, 12.f, 21.47f, 12.47f))) << "a hair from a centre counts";
  EXPECT_FALSE(buffer.ReachesNothing(Rect(-10.f, -10.f, 0.6f, 0.6f))) << "the corner pixel";
}

TEST(OcclusionBuffer, TheBufferEdgeCountsAsCoveredAndEachFrameStartsBare) {
  OcclusionBuffer buffer;
  buffer.Reset({63, 47});
  buffer.AddOccluder(Rect(30.f, 20.f, 70.f, 60.f), 5.f);  // over the top right corner
  EXPECT_TRUE(buffer.Hides(Rect(40.f, 30.f, 66.f, 52.f), 6.f)) << "only its part on the buffer counts";
  buffer.Reset({63, 47});
  EXPECT_FALSE(buffer.Hides(Rect(40.f, 30.f, 66.f, 52.f), 6.f)) << "nothing carried from the last frame";
}

TEST(OcclusionBuffer, OutlineIsTheConvexHullCounterClockwise) {
  std::vector<glm::vec2> points{{0.f, 0.f}, {4.f, 0.f}, {2.f, 1.f}, {4.f, 3.f},
                                {0.f, 3.f}, {2.f, 0.f}, {4.f, 0.f}};
  std::vector<glm::vec2> outline;
  OcclusionBuffer::Outline(points, outline);
  ASSERT_EQ(outline.size(), 4u) << "inside, on-edge and repeated points are left out";
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const glm::vec2 a = outline[i], b = outline[(i + 1) % 4], c = outline[(i + 2) % 4];
    EXPECT_GT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.f) << "turns left at " << i;
  }
  std::vector<glm::vec2> inLine{{0.f, 0.f}, {1.f, 1.f}, {3.f, 3.f}};
  OcclusionBuffer::Outline(inLine, outline);
  EXPECT_TRUE(outline.empty()) << "points in a line span no area";
}

}  // namespace
}  // namespace gf::engine
