// Leaving out what a view cannot see: spheres inside, outside each side, and across an edge.
#include "engine/render/view_volume.h"

#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace gf::engine {
namespace {

TEST(ViewVolume, SeesSpheresInsideOrAcrossItsBoundsOnly) {
  // A camera at the origin looking along +z, 90 degrees up and across, seeing from 1 to 100.
  const glm::mat4 view = glm::lookAtLH(glm::vec3(0.f), glm::vec3(0.f, 0.f, 1.f), glm::vec3(0.f, 1.f, 0.f));
  const ViewVolume camera = ViewVolume::Of(glm::perspectiveLH_NO(glm::radians(90.f), 1.f, 1.f, 100.f) * view);
  // The sun's box: 10 either way across, 0 to 50 along.
  const ViewVolume sun = ViewVolume::Of(glm::orthoLH_NO(-10.f, 10.f, -10.f, 10.f, 0.f, 50.f) * view);
  struct Case {
    const char* what;
    glm::vec4 sphere;
    bool camera, sun;
  } cases[] = {
      {"ahead", {0.f, 0.f, 20.f, 1.f}, true, true},
      {"behind", {0.f, 0.f, -5.f, 1.f}, false, false},
      {"behind but reaching past the eye", {0.f, 0.f, -0.5f, 2.f}, true, true},
      {"beyond the far plane", {0.f, 0.f, 110.f, 5.f}, false, false},
      {"off to the right", {40.f, 0.f, 20.f, 1.f}, false, false},
      {"across the right edge", {20.5f, 0.f, 20.f, 1.f}, true, false},
      {"below", {0.f, -40.f, 20.f, 1.f}, false, false},
      {"across the sun's side", {10.5f, 0.f, 20.f, 1.f}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(camera.MaySee(c.sphere), c.camera) << c.what;
    EXPECT_EQ(sun.MaySee(c.sphere), c.sun) << c.what;
  }
}

// A caster's shadow runs from it along the sunlight: it matters while that sweep enters the view,
// however far outside the caster itself is.
TEST(ViewVolume, SeesASweptSphereWhenAnyOfItsPathEntersTheView) {
  const glm::mat4 view = glm::lookAtLH(glm::vec3(0.f), glm::vec3(0.f, 0.f, 1.f), glm::vec3(0.f, 1.f, 0.f));
  const ViewVolume camera = ViewVolume::Of(glm::perspectiveLH_NO(glm::radians(90.f), 1.f, 1.f, 100.f) * view);
  const glm::vec3 down(0.f, -1.f, 0.f), right(1.f, 0.f, 0.f);
  struct Case {
    const char* what;
    glm::vec4 sphere;
    glm::vec3 travel;
    float length;
    bool seen;
  } cases[] = {
      {"inside, going anywhere", {0.f, 0.f, 20.f, 1.f}, right, 5.f, true},
      {"above the view, falling into it", {0.f, 40.f, 20.f, 1.f}, down, 50.f, true},
      {"above the view, not reaching it", {0.f, 40.f, 20.f, 1.f}, down, 15.f, false},
      {"above the view, reaching it by its radius", {0.f, 40.f, 20.f, 1.5f}, down, 19.f, true},
      {"above the view, going up", {0.f, 40.f, 20.f, 1.f}, -down, 50.f, false},
      {"behind the eye, falling behind it", {0.f, 10.f, -5.f, 1.f}, down, 50.f, false},
      {"left of the view, passing under it to the right", {-60.f, -30.f, 20.f, 1.f}, right, 200.f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(camera.MaySeeSweep(c.sphere, c.travel, c.length), c.seen) << c.what;
}

}  // namespace
}  // namespace gf::engine
