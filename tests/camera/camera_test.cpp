// Main camera, screen/world conversions, the brain's choice and blend, state-driven switching.
#include "engine/camera/camera.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/state_driven_camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/math.h"
#include "tests/core/test_support.h"

namespace gf::engine {
namespace {

// Builds small scenes with a camera and its brain, steps them frame by frame and compares what the
// camera object shows with the virtual cameras placed in the scene. CameraScene is the shared
// setup and Fixed() adds candidates; the brain puts the chosen one's view on the camera object
// while Frames() runs, so a change needs a frame before it can be checked. DirectorScene adds an
// animator whose playing state picks the candidate. With this step 20 frames make one second,
// which the blend tests count on.
constexpr float kDt = 0.05f;

struct CameraScene : testing::LiveScene {
  SceneObject* cameraObject = nullptr;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;

  CameraScene() {
    cameraObject = scene->CreateObject("GameCamera");
    camera = cameraObject->Attach<Camera>();
    brain = cameraObject->Attach<CameraBrain>();
  }
  // With equal priorities the camera enabled last wins, so among cameras left at 10 the order of
  // these calls decides which one is shown.
  VirtualCamera* Fixed(const char* name, glm::vec3 position, glm::vec3 euler, int priority = 10) {
    SceneObject* o = scene->CreateObject(name);
    o->transform().SetPosition(position);
    o->transform().SetEulerDegrees(euler);
    auto* v = o->Attach<VirtualCamera>();
    // Set after Attach has already enabled the camera, so the brain must read priorities when it
    // chooses, not when a camera joins.
    v->priority = priority;
    return v;
  }
};

// Other stays active but has its flag off, so switching GameCamera off must give null and not fall
// back to an unflagged camera.
TEST(Camera, MainIsTheFirstActiveFlaggedCamera) {
  CameraScene s;
  SceneObject* other = s.scene->CreateObject("Other");
  other->Attach<Camera>()->isMain = false;
  EXPECT_EQ(Camera::Main(s.engine), s.camera);
  s.cameraObject->Activate(false);
  EXPECT_EQ(Camera::Main(s.engine), nullptr);
}

TEST(Camera, WorldAndScreenPointsRoundTrip) {
  CameraScene s;
  s.cameraObject->transform().SetPosition({0, 5, -10});
  s.cameraObject->transform().SetEulerDegrees({20, 30, 0});
  // A point 7 units straight ahead must land in the middle of the 1080 by 1920 screen, at (540,
  // 960), with the distance 7 as z.
  glm::vec3 centre = s.cameraObject->transform().position() + s.cameraObject->transform().forward() * 7.f;
  glm::vec3 sc = s.camera->WorldToScreen(centre);
  EXPECT_NEAR(sc.x, 540.f, 1e-2f);
  EXPECT_NEAR(sc.y, 960.f, 1e-2f);
  EXPECT_NEAR(sc.z, 7.f, 1e-4f);
  // The z given here is a depth in world units, since a pixel alone would fix only a ray. The
  // first two points are opposite screen corners.
  for (glm::vec3 screen : {glm::vec3{0, 0, 3}, glm::vec3{1080, 1920, 12}, glm::vec3{200, 1500, 40}}) {
    glm::vec3 world = s.camera->ScreenToWorldPoint(screen);
    glm::vec3 back = s.camera->WorldToScreen(world);
    EXPECT_NEAR(back.x, screen.x, 0.05f);
    EXPECT_NEAR(back.y, screen.y, 0.05f);
    EXPECT_NEAR(back.z, screen.z, 1e-3f);
  }
  // Something up and to the right of the view's centre shows up and to the right on screen.
  glm::vec3 upRight = centre + s.cameraObject->transform().up() + s.cameraObject->transform().right();
  // Screen y grows upwards, so a point above the centre has y over 960.
  glm::vec3 p = s.camera->WorldToScreen(upRight);
  EXPECT_GT(p.x, 540.f);
  EXPECT_GT(p.y, 960.f);
}

TEST(CameraBrain, ShowsTheHighestPriorityThenTheLatestMadeLive) {
  CameraScene s;
  // Without blend time a switch is a cut, so after one frame the camera's x tells which camera is
  // shown: 1 for A, 2 for B, 3 for C.
  s.brain->defaultBlendTime = 0.f;
  VirtualCamera* a = s.Fixed("A", {1, 0, 0}, {0, 0, 0}, 10);
  VirtualCamera* b = s.Fixed("B", {2, 0, 0}, {0, 0, 0}, 20);
  VirtualCamera* c = s.Fixed("C", {3, 0, 0}, {0, 0, 0}, 10);
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), b);
  EXPECT_FLOAT_EQ(s.cameraObject->transform().position().x, 2.f);
  b->object().Activate(false);
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), c) << "equal priority: the one enabled last";
  a->MakeLive();
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), a);
  EXPECT_FLOAT_EQ(s.cameraObject->transform().position().x, 1.f);
}

// The brain keeps the list of live cameras rather than searching the scene each frame, so every
// way a camera starts or stops being live must reach that list.
TEST(CameraBrain, ChoosesAmongLiveCamerasHoweverTheyComeAndGo) {
  CameraScene s;
  s.brain->defaultBlendTime = 0.f;
  VirtualCamera* low = s.Fixed("Low", {1, 0, 0}, {0, 0, 0}, 5);
  VirtualCamera* high = s.Fixed("High", {2, 0, 0}, {0, 0, 0}, 20);
  // The rig is off before its camera is attached. Top's priority of 30 beats High's 20, so it
  // would be shown at once if it were counted.
  SceneObject* rig = s.scene->CreateObject("Rig");
  rig->Activate(false);
  SceneObject* rigChild = s.scene->CreateObject("RigCamera", rig);
  VirtualCamera* top = rigChild->Attach<VirtualCamera>();
  top->priority = 30;
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), high) << "a camera under an inactive parent is no candidate";

  high->SetEnabled(false);
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), low) << "component switched off";
  high->SetEnabled(true);
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), high) << "component switched on again";

  rig->Activate(true);
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), top) << "parent activated";
  // Destruction completes at the end of a frame. The second frame makes the brain choose with the
  // object gone, where a stale list entry would show up.
  s.scene->Destroy(*rigChild);
  s.Frames(2, kDt);
  EXPECT_EQ(s.brain->liveCamera(), high) << "object destroyed";

  high->object().Detach(*high);
  s.Frames(2, kDt);
  EXPECT_EQ(s.brain->liveCamera(), low) << "component detached";
  EXPECT_FLOAT_EQ(s.cameraObject->transform().position().x, 1.f);
}

TEST(CameraBrain, BlendEasesInAndOutAndIsHalfwayAtTheMidpoint) {
  CameraScene s;
  s.brain->defaultBlendTime = 1.f;
  s.Fixed("Play", {0, 0, 0}, {0, 0, 0}, 10);
  s.Frames(1, kDt);  // the first camera is cut to
  VirtualCamera* win = s.Fixed("Win", {10, 4, 0}, {0, 90, 0}, 20);
  win->fieldOfView = 40.f;
  s.Frames(1, kDt);  // the switch frame still shows the old view
  EXPECT_TRUE(s.brain->isBlending());
  EXPECT_NEAR(s.cameraObject->transform().position().x, 0.f, 1e-4f);

  // The curve is 3t^2 - 2t^3: 5 frames of 0.05 give t = 0.25, so 0.1875 - 0.03125 = 0.15625, and x
  // is 10 times that. A linear blend would show 2.5.
  s.Frames(5, kDt);  // a quarter of the way in time: ease in-out gives 0.15625
  EXPECT_NEAR(s.cameraObject->transform().position().x, 1.5625f, 1e-3f);

  s.Frames(5, kDt);  // the midpoint
  // A reference, so the checks after later frames read the moved transform through it.
  const Transform& t = s.cameraObject->transform();
  EXPECT_NEAR(t.position().x, 5.f, 1e-3f);
  EXPECT_NEAR(t.position().y, 2.f, 1e-3f);
  EXPECT_NEAR(t.eulerDegrees().y, 45.f, 0.05f);
  // Halfway between 60, which Play has without setting it, and Win's 40.
  EXPECT_NEAR(s.camera->fieldOfView, 50.f, 1e-3f);

  s.Frames(10, kDt);
  EXPECT_FALSE(s.brain->isBlending());
  EXPECT_NEAR(t.position().x, 10.f, 1e-4f);
  EXPECT_NEAR(t.eulerDegrees().y, 90.f, 0.05f);
}

TEST(CameraBrain, SwitchDuringABlendStartsFromWhatIsOnScreen) {
  CameraScene s;
  s.brain->defaultBlendTime = 1.f;
  VirtualCamera* a = s.Fixed("A", {0, 0, 0}, {0, 0, 0});
  s.Frames(1, kDt);
  VirtualCamera* b = s.Fixed("B", {10, 0, 0}, {0, 0, 0});
  // The first of the 11 frames is the switch and still shows A; the other ten cover 0.5 of the 1
  // second.
  s.Frames(11, kDt);  // halfway: x = 5
  a->MakeLive();
  s.Frames(1, kDt);
  EXPECT_NEAR(s.cameraObject->transform().position().x, 5.f, 1e-3f) << "no jump back to B's start";
  // The new blend takes its own full second, from x = 5 back to 0, so A is reached 20 frames after
  // the switch frame.
  s.Frames(20, kDt);
  EXPECT_NEAR(s.cameraObject->transform().position().x, 0.f, 1e-4f);
  (void)b;
}

TEST(VirtualCamera, FollowsWithOffsetLooksAtTargetAndDamps) {
  CameraScene s;
  s.brain->defaultBlendTime = 0.f;
  SceneObject* target = s.scene->CreateObject("Player");
  target->transform().SetPosition({0, 0, 0});
  VirtualCamera* v = s.Fixed("Follow", {0, 0, 0}, {0, 0, 0});
  // The target replaces the pose given to Fixed(): the camera goes to the target's position plus
  // the offset, here (0, 3, -6).
  v->follow = target;
  v->lookAt = target;
  v->followOffset = {0, 3, -6};
  s.Frames(1, kDt);
  const Transform& cam = s.cameraObject->transform();
  EXPECT_NEAR(glm::distance(cam.position(), glm::vec3(0, 3, -6)), 0.f, 1e-4f);
  // With the target at the origin the view direction is the offset reversed. A dot product over
  // 0.9999 allows less than one degree of error.
  EXPECT_GT(glm::dot(cam.forward(), glm::normalize(glm::vec3(0, -3, 6))), 0.9999f);

  // The offset's x is 0, so the camera comes to rest at the target's x. One frame after the jump
  // to 4 it must be part of the way there, and 200 frames, or 10 seconds, must close the gap to
  // within 0.001.
  v->positionDamping = 0.5f;
  target->transform().SetPosition({4, 0, 0});
  s.Frames(1, kDt);
  float x = cam.position().x;
  EXPECT_GT(x, 0.f);
  EXPECT_LT(x, 4.f) << "damped: it trails the target";
  s.Frames(200, kDt);
  EXPECT_NEAR(cam.position().x, 4.f, 1e-3f);
}

// An animator with three states, of which BulletCam has no camera bound. Both cameras have
// priority 10 and Win is made last, so the brain left alone would show Win; seeing Play means the
// animator's state made the choice.
struct DirectorScene : CameraScene {
  SceneObject* director = nullptr;
  Animator* animator = nullptr;
  StateDrivenCamera* driven = nullptr;
  VirtualCamera* play = nullptr;
  VirtualCamera* win = nullptr;

  DirectorScene() {
    brain->defaultBlendTime = 0.f;
    play = Fixed("PlayCamera", {0, 5, -10}, {0, 0, 0});
    win = Fixed("WinCamera", {0, 20, -30}, {0, 0, 0});
    director = scene->CreateObject("CameraDirector");
    animator = director->Attach<Animator>();
    AnimatorDef def;
    for (const char* name : {"PlayCam", "WinCam", "BulletCam"}) {
      AnimatorState st;
      st.name = name;
      def.states.push_back(st);
    }
    animator->Define(def);
    driven = director->Attach<StateDrivenCamera>();
    driven->states = {{"PlayCam", play}, {"WinCam", win}};
  }
  float CameraY() const { return cameraObject->transform().position().y; }
};

TEST(StateDrivenCamera, MakesLiveTheCameraBoundToThePlayingState) {
  DirectorScene s;
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), s.play);
  EXPECT_TRUE(s.win->standby());
  s.animator->Play("WinCam");
  // The driven camera has to act before the brain chooses, or the switch would show one frame
  // late.
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), s.win) << "switches in the frame the state changed";
  EXPECT_FLOAT_EQ(s.CameraY(), 20.f);
  s.animator->Play("BulletCam");
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), s.win) << "an unbound state keeps the last choice";
  s.animator->Play("PlayCam");
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), s.play);
}

// PlayCamera is not a child of the director, so it remains a candidate while the director is off,
// and the bullet camera wins the tie at 10 by being enabled later. When the director returns, Play
// must come back rather than Win, although Win was enabled after it.
TEST(StateDrivenCamera, DirectorSwitchedOffLetsAnotherCameraTakeOverAndDoesNotCatchUp) {
  DirectorScene s;
  s.Frames(1, kDt);
  // The bullet-follow view switches the director off and a camera of its own on.
  s.director->Activate(false);
  VirtualCamera* bullet = s.Fixed("BulletCamera", {0, 1, 0}, {0, 0, 0}, 10);
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), bullet);
  bullet->object().Activate(false);
  s.director->Activate(true);
  s.Frames(1, kDt);
  EXPECT_EQ(s.brain->liveCamera(), s.play);
}

}  // namespace
}  // namespace gf::engine
