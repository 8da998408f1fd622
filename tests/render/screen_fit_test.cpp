#include "engine/render/screen_fit.h"

#include <gtest/gtest.h>

namespace gf::engine {
namespace {

struct FitCase {
  glm::ivec2 output;
  glm::ivec2 offset, size;
};

class ScreenFitTest : public testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitTest, LetterboxesAndMapsPointsBack) {
  const FitCase& c = GetParam();
  const ScreenFit fit = FitLogicalScreen(c.output);
  EXPECT_EQ(fit.offset, c.offset);
  EXPECT_EQ(fit.size, c.size);
  // The window's centre is the logical centre; its top-left corner of the picture is (0, 1920).
  const glm::vec2 center = OutputToLogical(fit, c.output, glm::vec2(c.output) * 0.5f);
  EXPECT_NEAR(center.x, 540.f, 1.5f);
  EXPECT_NEAR(center.y, 960.f, 1.5f);
  const glm::vec2 topLeft =
      OutputToLogical(fit, c.output, {float(c.offset.x), float(c.output.y - c.offset.y - c.size.y)});
  EXPECT_NEAR(topLeft.x, 0.f, 1.5f);
  EXPECT_NEAR(topLeft.y, 1920.f, 1.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenFitTest,
    testing::Values(FitCase{{540, 960}, {0, 0}, {540, 960}},       // the default window
                    FitCase{{1080, 1920}, {0, 0}, {1080, 1920}},   // exact
                    FitCase{{1000, 960}, {230, 0}, {540, 960}},    // wide: bars left and right
                    FitCase{{540, 1200}, {0, 120}, {540, 960}}));  // tall: bars above and below

TEST(ScreenFitTest, PointsInTheBarsFallOutsideTheLogicalScreen) {
  const ScreenFit fit = FitLogicalScreen({1000, 960});
  EXPECT_LT(OutputToLogical(fit, {1000, 960}, {10, 480}).x, 0.f);
  EXPECT_GT(OutputToLogical(fit, {1000, 960}, {990, 480}).x, 1080.f);
  EXPECT_EQ(FitLogicalScreen({0, 0}).size, glm::ivec2(0));
}

}  // namespace
}  // namespace gf::engine
