// The camera director in a real level scene: the state it plays on the director's animator for
// each game state, the camera the state-driven camera and the brain then show, and nothing while
// the director is off.
#include "game/flow/camera_manager.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/scene.h"
#include "game/flow/level_manager.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

// Each TEST_P below runs once for each scene name listed at the end, so four tests over two scenes
// make eight runs. GetParam() feeds the initializer of `run`, which gives every run its own game.
class CameraDirector : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run.ok()) << run.error();
    // The first frame belongs to the setup: the level-start checks read the director straight
    // away, without running another one.
    run.Frames(1);
    scene = run.engine().activeScene();
    director = scene->FindComponent<CameraManager>();
    // A fatal check in SetUp keeps the test body from running, and here it also guards the
    // dereference on the next line.
    ASSERT_NE(director, nullptr);
    animator = director->object().Find<engine::Animator>();
    brain = scene->FindComponent<engine::CameraBrain>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(brain, nullptr);
  }
  // Turns the brain's live camera into its scene object, so that it can be compared by pointer
  // with what At() finds. The result is null while no camera is live.
  engine::SceneObject* Live() { return brain->liveCamera() ? &brain->liveCamera()->object() : nullptr; }
  engine::SceneObject* At(const char* path) { return scene->FindPath(path); }

  GameRun run{{.scene = GetParam()}};
  engine::Scene* scene = nullptr;
  CameraManager* director = nullptr;
  engine::Animator* animator = nullptr;
  engine::CameraBrain* brain = nullptr;
};

TEST_P(CameraDirector, TheLevelStartShowsThePlayCameraAndTheWinShowsTheWinCamera) {
  EXPECT_EQ(animator->currentStateName(), "PlayCam");
  EXPECT_EQ(director->currentVirtualCamera.get(), At("/CameraDirector/PlayCamera"));
  EXPECT_EQ(Live(), At("/CameraDirector/PlayCamera"));

  // Only one frame passes between the win and the checks, because the last check needs the blend
  // to be still under way.
  LevelManager::instance->LevelCompleted();
  run.Frames(1);
  EXPECT_EQ(animator->currentStateName(), "WinCam");
  EXPECT_EQ(director->currentVirtualCamera.get(), At("/CameraDirector/WinCamera"));
  EXPECT_EQ(Live(), At("/CameraDirector/WinCamera"));
  EXPECT_TRUE(brain->isBlending()) << "the view should blend to the win camera, not cut";
}

// The rows run in order on one director, so each starts from the camera the row before it left.
// Win stands just ahead of None, Store and 42 for that reason: a value that wrongly fell back to
// the play camera would show. The repeated InGame row checks that choosing the same camera twice
// changes nothing.
TEST_P(CameraDirector, EachStateChoosesItsCamera) {
  struct Case {
    GameStates state;
    const char* expectedState;  // the animator's state afterwards
    const char* expectedCamera;
  };
  // None, Store and unknown values leave the last choice (here the win camera).
  const Case cases[] = {{GameStates::InGame, "PlayCam", "/CameraDirector/PlayCamera"},
                        {GameStates::InGame, "PlayCam", "/CameraDirector/PlayCamera"},
                        {GameStates::Win, "WinCam", "/CameraDirector/WinCamera"},
                        {GameStates::None, "WinCam", "/CameraDirector/WinCamera"},
                        {GameStates::Store, "WinCam", "/CameraDirector/WinCamera"},
                        {static_cast<GameStates>(42), "WinCam", "/CameraDirector/WinCamera"},
                        {GameStates::Lose, "PlayCam", "/CameraDirector/PlayCamera"},
                        {GameStates::Begin, "PlayCam", "/CameraDirector/PlayCamera"}};
  for (const Case& c : cases) {
    director->ChangeCamera(c.state);
    run.Frames(1);
    EXPECT_EQ(animator->currentStateName(), c.expectedState) << static_cast<int>(c.state);
    EXPECT_EQ(director->currentVirtualCamera.get(), At(c.expectedCamera)) << static_cast<int>(c.state);
    EXPECT_EQ(Live(), At(c.expectedCamera)) << static_cast<int>(c.state);
  }
}

TEST_P(CameraDirector, AWinWhileTheDirectorIsOffLeavesTheCameraAndIsNotCaughtUp) {
  // The win has to fall between the two Activate calls. The two frames after the second call leave
  // room for a late reaction, which would move the animator to WinCam.
  director->object().Activate(false);
  LevelManager::instance->LevelCompleted();
  director->object().Activate(true);
  run.Frames(2);
  EXPECT_EQ(animator->currentStateName(), "PlayCam");
  EXPECT_EQ(director->currentVirtualCamera.get(), At("/CameraDirector/PlayCamera"));
  EXPECT_EQ(Live(), At("/CameraDirector/PlayCamera"));
}

// ChangeCamera(Lose) chooses PlayCam, as the table above shows. WinCam after the loss therefore
// means that the loss did not reach the director.
TEST_P(CameraDirector, ALossAfterTheWinDoesNotSwitchBack) {
  LevelManager::instance->LevelCompleted();
  LevelManager::instance->LevelFailed();  // the director does not listen to OnLose
  run.Frames(1);
  EXPECT_EQ(animator->currentStateName(), "WinCam");
  EXPECT_EQ(Live(), At("/CameraDirector/WinCamera"));
}

INSTANTIATE_TEST_SUITE_P(LevelScenes, CameraDirector, ::testing::Values("3", "4"));

}  // namespace
}  // namespace gf::game::testing
