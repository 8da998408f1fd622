/*
 * Measures the triangle lists that BuildFillTriangles makes for partly filled images instead of
 * comparing them vertex by vertex. Linear fills are held to a bounding box and to the uv of the
 * uncut rect, radial ones to their area and the quadrant they lean into. The long bar makes
 * mixed-up axes show, and the square gives radial amounts simple areas. Y points up, so Top is the
 * larger y.
 */
#include "engine/render/ui_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>

namespace gf::engine {
namespace {

// Half the absolute cross product per triangle, so winding does not matter but overlapping
// triangles count twice. Testing i + 2 keeps an empty list from wrapping the unsigned size.
float Area(const std::vector<FillVertex>& triangles) {
  float area = 0.f;
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const glm::vec2 a = triangles[i].position, b = triangles[i + 1].position, c = triangles[i + 2].position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

// Plain mean of the vertices, not weighted by area. An empty list gives 0 / 0, a NaN, which fails
// the greater-than checks made on it.
glm::vec2 Centroid(const std::vector<FillVertex>& triangles) {
  glm::vec2 sum(0.f);
  for (const FillVertex& v : triangles) sum += v.position;
  return sum / static_cast<float>(triangles.size());
}

const ScreenRect kBar{{100.f, 50.f}, {600.f, 90.f}};  // 500 x 40
const ScreenRect kSquare{{0.f, 0.f}, {200.f, 200.f}};

struct LinearCase {
  FillMethod method;
  FillOrigin origin;
  float amount;
  ScreenRect expected;
};

class LinearFillTest : public testing::TestWithParam<LinearCase> {};

TEST_P(LinearFillTest, CoversTheExpectedPartWithMatchingUvs) {
  const LinearCase& c = GetParam();
  const auto triangles =
      BuildFillTriangles(kBar, {.method = c.method, .origin = c.origin, .amount = c.amount});
  ASSERT_EQ(triangles.size(), 6u);
  // Starts inside out, so the first vertex sets both corners.
  glm::vec2 lo(1e9f), hi(-1e9f);
  for (const FillVertex& v : triangles) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
    // The picture is cut, not squeezed: each point keeps the uv it has in the full rect.
    const glm::vec2 f = (v.position - kBar.min) / kBar.Size();
    EXPECT_NEAR(v.uv.x, f.x, 1e-5f);
    EXPECT_NEAR(v.uv.y, 1.f - f.y, 1e-5f);
  }
  EXPECT_NEAR(lo.x, c.expected.min.x, 1e-3f);
  EXPECT_NEAR(lo.y, c.expected.min.y, 1e-3f);
  EXPECT_NEAR(hi.x, c.expected.max.x, 1e-3f);
  EXPECT_NEAR(hi.y, c.expected.max.y, 1e-3f);
}

// The bar gives 0.4 x 500 = 200 across and 0.25 x 40 = 10 up, measured from the origin's side, so
// Right keeps 400 to 600. An amount of 1.7 must stop at the full rect.
INSTANTIATE_TEST_SUITE_P(
    Cases, LinearFillTest,
    testing::Values(LinearCase{FillMethod::Horizontal, FillOrigin::Left, 0.4f, {{100, 50}, {300, 90}}},
                    LinearCase{FillMethod::Horizontal, FillOrigin::Right, 0.4f, {{400, 50}, {600, 90}}},
                    LinearCase{FillMethod::Vertical, FillOrigin::Bottom, 0.25f, {{100, 50}, {600, 60}}},
                    LinearCase{FillMethod::Vertical, FillOrigin::Top, 0.25f, {{100, 80}, {600, 90}}},
                    LinearCase{FillMethod::Horizontal, FillOrigin::Left, 1.7f, {{100, 50}, {600, 90}}}));

TEST(FillTest, NothingIsDrawnAtZeroOrBelowOrForAnEmptyRect) {
  EXPECT_TRUE(BuildFillTriangles(kBar, {.amount = 0.f}).empty());
  EXPECT_TRUE(BuildFillTriangles(kBar, {.amount = -0.5f}).empty());
  EXPECT_TRUE(BuildFillTriangles(kSquare, {.method = FillMethod::Radial360, .amount = 0.f}).empty());
  EXPECT_TRUE(BuildFillTriangles(ScreenRect{{5, 5}, {5, 50}}, {.amount = 1.f}).empty());
}

TEST(FillTest, RadialAreaFollowsTheAmountOnASquare) {
  // On a square, symmetry makes the swept area exactly proportional at these amounts.
  for (float amount : {0.125f, 0.25f, 0.5f, 0.75f, 0.9f, 1.f}) {
    const auto triangles = BuildFillTriangles(
        kSquare, {.method = FillMethod::Radial360, .origin = FillOrigin::Top, .amount = amount});
    // An eighth sweeps 45 degrees to a corner: 100 x 100 / 2 = 5000, or 0.125 of 40000. 0.9 stops
    // between corners, 36 degrees short, and leaves about 3633 uncovered, a share of about 0.909,
    // hence its wider tolerance.
    EXPECT_NEAR(Area(triangles) / (200.f * 200.f), amount, amount == 0.9f ? 0.03f : 1e-4f)
        << "amount " << amount;
  }
  // The swept wedge lies wholly inside the rect, so total area never exceeds it.
  const auto wide = BuildFillTriangles(kBar, {.method = FillMethod::Radial360, .amount = 0.999f});
  EXPECT_LE(Area(wide), 500.f * 40.f + 0.5f);
  for (const FillVertex& v : wide)
    EXPECT_TRUE(kBar.Contains(v.position)) << v.position.x << "," << v.position.y;
}

struct RadialCase {
  FillOrigin origin;
  bool clockwise;
  glm::vec2 quadrantSign;  // where a quarter sweep lands, relative to the centre
};

class RadialQuarterTest : public testing::TestWithParam<RadialCase> {};

TEST_P(RadialQuarterTest, QuarterSweepLandsInTheRightQuadrant) {
  const RadialCase& c = GetParam();
  const auto triangles = BuildFillTriangles(
      kSquare,
      {.method = FillMethod::Radial360, .origin = c.origin, .amount = 0.25f, .clockwise = c.clockwise});
  const glm::vec2 offset = Centroid(triangles) - kSquare.Center();
  // The quadrant's middle is 50 from the centre on each axis; 10 leaves room for an uneven vertex
  // mean. Multiplying by the sign lets one comparison serve both directions.
  EXPECT_GT(offset.x * c.quadrantSign.x, 10.f);
  EXPECT_GT(offset.y * c.quadrantSign.y, 10.f);
}

INSTANTIATE_TEST_SUITE_P(Cases, RadialQuarterTest,
                         testing::Values(RadialCase{FillOrigin::Top, true, {1, 1}},
                                         RadialCase{FillOrigin::Top, false, {-1, 1}},
                                         RadialCase{FillOrigin::Bottom, true, {-1, -1}},
                                         RadialCase{FillOrigin::Right, true, {1, -1}},
                                         RadialCase{FillOrigin::Left, false, {-1, -1}}));

TEST(FillTest, UvSubRectIsRespected) {
  // A sprite packed in an atlas: only its sub-rectangle of the texture may be sampled.
  const auto triangles = BuildFillTriangles(kBar, {.amount = 0.5f}, {0.5f, 0.25f}, {0.75f, 0.5f});
  for (const FillVertex& v : triangles) {
    EXPECT_GE(v.uv.x, 0.5f - 1e-6f);
    // Half of the span from 0.5 to 0.75 ends at 0.625, while v keeps its whole range: with no
    // method given, the fill runs horizontally from the left.
    EXPECT_LE(v.uv.x, 0.625f + 1e-6f);
    EXPECT_GE(v.uv.y, 0.25f - 1e-6f);
    EXPECT_LE(v.uv.y, 0.5f + 1e-6f);
  }
}

}  // namespace
}  // namespace gf::engine
