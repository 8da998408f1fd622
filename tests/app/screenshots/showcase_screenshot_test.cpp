// Screenshots of the showcase through the real presenter and GL renderer, at the logical size.
// Needs a display (CI runs under xvfb-run); without one the tests skip.
#include <gtest/gtest.h>

#include "engine/app/window_run.h"
#include "engine/camera/camera.h"
#include "engine/core/transform.h"
#include "tests/app/showcase_support.h"

namespace gf::engine {
namespace {

struct Shot {
  Bitmap image;
  std::unique_ptr<testing::Showcase> showcase;
  std::string skipReason;
};

// One window and one picture for the whole suite: software GL is slow.
Shot& ShowcaseShot() {
  static Shot shot = [] {
    Shot s;
    auto session = WindowSession::Open({.hidden = true});
    if (!session) {
      s.skipReason = session.error();
      return s;
    }
    s.showcase = std::make_unique<testing::Showcase>();
    if (!s.showcase->ok()) {
      s.skipReason = "showcase: " + s.showcase->error;
      return s;
    }
    s.showcase->Frames(40);
    FrameDescription frame;
    session.value()->presenter().Fill(*s.showcase->engine, frame);
    auto image = session.value()->renderer().RenderToImage(frame, {1080, 1920});
    if (image)
      s.image = std::move(image.value());
    else
      s.skipReason = image.error();
    return s;
  }();
  return shot;
}

#define NEED_SHOT()                                              \
  Shot& shot = ShowcaseShot();                                   \
  if (!shot.skipReason.empty()) GTEST_SKIP() << shot.skipReason; \
  ASSERT_EQ(shot.image.width, 1080)

// A logical point (y up) on the picture (rows from the top).
glm::u8vec4 At(const Bitmap& image, glm::vec2 p) {
  return image.At(static_cast<int>(p.x), image.height - 1 - static_cast<int>(p.y));
}

bool Near(glm::u8vec4 a, glm::u8vec4 b, int tolerance) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
  return true;
}

float Luminance(glm::u8vec4 c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

TEST(ShowcaseScreenshot, FrameIsNotBlank) {
  NEED_SHOT();
  // Rows of the sky, the tower and the panel differ; a blank or single-colour frame has one value.
  int distinct = 0;
  glm::u8vec4 previous = shot.image.At(0, 0);
  for (int y = 0; y < shot.image.height; y += 40) {
    const glm::u8vec4 c = shot.image.At(540, y);
    if (!Near(c, previous, 8)) ++distinct;
    previous = c;
  }
  EXPECT_GT(distinct, 8);
}

TEST(ShowcaseScreenshot, FilledBarCoversFortyPercentOfItsWidth) {
  NEED_SHOT();
  const ScreenRect bar = shot.showcase->RectOf("/Canvas/Panel/BarFill");
  const glm::u8vec4 green(0x38, 0xcc, 0x5c, 255);
  int filled = 0;
  const int width = static_cast<int>(bar.Size().x);
  for (int x = 0; x < width; ++x)
    if (Near(At(shot.image, {bar.min.x + x + 0.5f, bar.Center().y}), green, 24)) ++filled;
  EXPECT_NEAR(static_cast<float>(filled) / width, 0.4f, 0.01f) << filled << " of " << width << " pixels";
  // The unfilled part shows the track, not the fill colour.
  EXPECT_FALSE(Near(At(shot.image, {bar.min.x + 0.7f * width, bar.Center().y}), green, 24));
}

TEST(ShowcaseScreenshot, ButtonColourIsAtItsPlace) {
  NEED_SHOT();
  const ScreenRect button = shot.showcase->RectOf("/Canvas/Panel/NextButton");
  // Left of the label, inside the rounded face.
  const glm::vec2 p(button.min.x + 40.f, button.Center().y);
  EXPECT_TRUE(Near(At(shot.image, p), glm::u8vec4(0x3d, 0xcc, 0x5c, 255), 12))
      << int(At(shot.image, p).r) << "," << int(At(shot.image, p).g) << "," << int(At(shot.image, p).b);
  EXPECT_FALSE(
      Near(At(shot.image, {button.min.x - 30.f, button.Center().y}), glm::u8vec4(0x3d, 0xcc, 0x5c, 255), 30))
      << "the button's colour stops at its edge";
}

TEST(ShowcaseScreenshot, TowerIsLitWithAShadowedSide) {
  NEED_SHOT();
  const Camera* camera = Camera::Main(*shot.showcase->engine);
  ASSERT_NE(camera, nullptr);
  // Floor 4 (coral boxes): a box's face towards the camera's -z and its +x face. The sun comes
  // from -z and -x, so the first is lit and the second in shade.
  const glm::vec3 front = camera->WorldToScreen({-2.f, 9.f, -4.97f});
  const glm::vec3 side = camera->WorldToScreen({4.97f, 9.f, 0.f});
  ASSERT_GT(front.z, 0.f);
  const float lit = Luminance(At(shot.image, front));
  const float shaded = Luminance(At(shot.image, side));
  EXPECT_GT(lit, shaded * 1.5f) << "lit " << lit << ", shaded " << shaded;
  EXPECT_GT(shaded, 20.f) << "ambient light keeps the shaded side from black";
}

}  // namespace
}  // namespace gf::engine
