// A logical screen taller than 9:16 (1080x2520, a 9:21 phone) fills a picture of its own shape:
// nothing is letterboxed, and a UI strip along the top edge is drawn at the top.
#include <gtest/gtest.h>

#include "engine/app/window_run.h"

namespace gf::engine {
namespace {

TEST(TallScreen, TheWholeLogicalScreenIsDrawnWithoutBars) {
  auto session = WindowSession::Open({.hidden = true});
  if (!session) GTEST_SKIP() << session.error();
  FrameDescription frame;
  frame.logicalSize = {1080.f, 2520.f};
  frame.clearColor = {0.f, 0.f, 1.f, 1.f};  // bars would show this colour
  frame.ui.AddRect({{0.f, 2440.f}, {1080.f, 2520.f}}, {1.f, 0.f, 0.f, 1.f});
  frame.ui.AddRect({{0.f, 0.f}, {1080.f, 80.f}}, {0.f, 1.f, 0.f, 1.f});
  auto image = session.value()->renderer().RenderToImage(frame, {1080, 2520});
  ASSERT_TRUE(image) << image.error();
  // Rows from the top of the picture.
  const glm::u8vec4 top = image.value().At(540, 10);
  const glm::u8vec4 bottom = image.value().At(540, 2510);
  EXPECT_GT(top.r, 200) << "the top strip is not at the top: the screen was letterboxed";
  EXPECT_LT(top.b, 50);
  EXPECT_GT(bottom.g, 200) << "the bottom strip is not at the bottom";
}

}  // namespace
}  // namespace gf::engine
