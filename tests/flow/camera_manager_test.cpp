// The camera director: which state it plays for which game state, and nothing while it is off.
#include <gtest/gtest.h>

#include "game/flow/camera_manager.h"
#include "game/flow/level_manager.h"
#include "tests/flow/flow_world.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

class CameraDirector : public ::testing::Test {
 protected:
  void SetUp() override {
    auto players = std::make_shared<RecordingStatePlayers>();
    players->played = &played;
    world.engine.services().Provide<CameraStatePlayerLookup>(players);
    world.SetBuild(1);
    world.Launch(3);
    director = world.engine.activeScene()->FindComponent<CameraManager>();
  }
  FlowWorld world;
  Strings played;
  CameraManager* director = nullptr;
};

TEST_F(CameraDirector, TheLevelStartPlaysThePlayCamera) {
  EXPECT_EQ(played, (Strings{"PlayCam"}));
  EXPECT_EQ(director->currentVirtualCamera, director->playVirtualCamera);
}

TEST_F(CameraDirector, EachStateChoosesItsCamera) {
  struct Case {
    GameStates state;
    const char* expectedPlay;  // null: nothing played
    bool win;
  };
  const Case cases[] = {{GameStates::Win, "WinCam", true},   {GameStates::InGame, "PlayCam", false},
                        {GameStates::Win, "WinCam", true},   {GameStates::Lose, "PlayCam", false},
                        {GameStates::None, nullptr, false},  {GameStates::Store, nullptr, false},
                        {static_cast<GameStates>(42), nullptr, false}};
  engine::SceneObject* lastCamera = director->currentVirtualCamera.get();
  for (const Case& c : cases) {
    played.clear();
    director->ChangeCamera(c.state);
    if (c.expectedPlay) {
      EXPECT_EQ(played, (Strings{c.expectedPlay})) << GameStateName(c.state);
      lastCamera = (c.win ? director->winVirtualCamera : director->playVirtualCamera).get();
    } else {
      EXPECT_TRUE(played.empty()) << static_cast<int>(c.state);
    }
    EXPECT_EQ(director->currentVirtualCamera.get(), lastCamera) << static_cast<int>(c.state);
  }
}

TEST_F(CameraDirector, AWinWhileTheDirectorIsOffLeavesTheCameraAndIsNotCaughtUp) {
  director->object().SetActive(false);
  LevelManager::instance->LevelCompleted();
  director->object().SetActive(true);
  world.Frames(2);
  EXPECT_EQ(played, (Strings{"PlayCam"}));
  EXPECT_EQ(director->currentVirtualCamera, director->playVirtualCamera);
}

TEST_F(CameraDirector, ALossRaisedOnTheLoseEventDoesNotSwitch) {
  LevelManager::instance->LevelCompleted();
  LevelManager::instance->LevelFailed();  // the director does not listen to OnLose
  EXPECT_EQ(played, (Strings{"PlayCam", "WinCam"}));
  EXPECT_EQ(director->currentVirtualCamera, director->winVirtualCamera);
}

}  // namespace
}  // namespace gf::game::testing
