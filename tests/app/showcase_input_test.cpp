// The showcase through the real input path, headless: the key that switches the live camera and
// a scripted press and release on the button that writes its log line.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/transform.h"
#include "tests/app/showcase_support.h"
#include "tools/showcase/showcase_components.h"

namespace gf::engine {
namespace {

std::string LiveCameraName(testing::Showcase& s) {
  Camera* main = Camera::Main(*s.engine);
  VirtualCamera* live = main ? main->object().Find<CameraBrain>()->liveCamera() : nullptr;
  return live ? live->object().name() : "none";
}

TEST(ShowcaseInput, KeyCSwitchesTheLiveCameraAndBack) {
  testing::Showcase s("10 key c\n# another key does nothing\n20 key x\n80 key c\n");
  ASSERT_TRUE(s.ok()) << s.error;
  s.Frames(5);
  EXPECT_EQ(LiveCameraName(s), "Front");
  const glm::vec3 before = Camera::Main(*s.engine)->transform().position();
  s.Frames(30);  // past the press at frame 10, into the 0.8 s blend
  EXPECT_EQ(LiveCameraName(s), "Low");
  s.Frames(40);
  EXPECT_NEAR(glm::distance(Camera::Main(*s.engine)->transform().position(),
                            s.Find("/Cameras/Low")->transform().position()),
              0.f, 1e-3f)
      << "the blend ends on the new camera";
  EXPECT_GT(glm::distance(before, Camera::Main(*s.engine)->transform().position()), 10.f);
  s.Frames(10);
  EXPECT_EQ(LiveCameraName(s), "Front") << "a second press goes round to the first camera";
}

TEST(ShowcaseInput, ScriptedClickOnTheButtonWritesItsLogLine) {
  // The button's centre, and a press that slides off the button before release (no click).
  testing::Showcase s("5 down 540 250\n6 up\n10 down 540 250\n11 move 540 700\n12 up\n");
  ASSERT_TRUE(s.ok()) << s.error;
  ASSERT_TRUE(s.RectOf("/Canvas/Panel/NextButton").Contains({540.f, 250.f}))
      << "the script presses the button";
  s.Frames(15);
  const auto& lines = s.engine->log().lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "showcase: next level pressed"), 1);
  EXPECT_EQ(s.Find("/Showcase")->Find<showcase::ClickLogger>()->clicks, 1);
}

}  // namespace
}  // namespace gf::engine
