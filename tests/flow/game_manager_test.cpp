// The start-on-press rule and the press test against the game canvas's buttons.
#include "game/flow/game_manager.h"

#include <gtest/gtest.h>

#include "game/flow/level_manager.h"
#include "tests/flow/flow_world.h"

namespace gf::game::testing {
namespace {

// Keeps every state in the order received, so a second start would show as a second entry.
struct StateLog {
  std::vector<GameStates> seen;
  void Record(GameStates s) { seen.push_back(s); }
};

// Runs on a level with one living enemy. `starts` subscribes after the launch and has to leave in
// TearDown, before the FlowWorld destructor checks the event lists.
class StartOnPress : public ::testing::Test {
 protected:
  void SetUp() override {
    world.SetBuild(1, {{3, [](engine::Scene& s) { MakeLevelScene(s, 1); }}});
    world.Launch(3);
    EventManager::OnStart.Subscribe(GameStateHandler::Of(&starts, &StateLog::Record));
  }
  void TearDown() override {
    EventManager::OnStart.Unsubscribe(GameStateHandler::Of(&starts, &StateLog::Record));
  }
  GameManager& game() { return *GameManager::instance; }

  FlowWorld world;
  StateLog starts;
};

TEST_F(StartOnPress, LevelStartRecordsBeginAndTheFirstPressStartsPlayOnce) {
  EXPECT_EQ(game().currentGameState, GameStates::Begin) << "the level's start reached the game manager";
  EXPECT_TRUE(game().inputOpen);
  // Ten frames cover f to f + 9. The press at f + 2 starts play; the release at f + 4 makes the
  // one at f + 6 a new press, which finds the state InGame and raises nothing.
  const int64_t f = world.frame();
  world.PressAt(f + 2);
  world.ReleaseAt(f + 4);
  world.PressAt(f + 6);
  world.Frames(10);
  EXPECT_EQ(starts.seen, (std::vector<GameStates>{GameStates::InGame}));
  EXPECT_EQ(game().currentGameState, GameStates::InGame);
}

// The press goes down under None and stays down for five frames of Begin. Only the frame in which
// it goes down may count.
TEST_F(StartOnPress, APressHeldFromBeforeBeginDoesNotCount) {
  game().currentGameState = GameStates::None;
  world.PressAt(world.frame());
  world.Frames(1);
  game().currentGameState = GameStates::Begin;  // the press is still held, but went down earlier
  world.Frames(5);
  EXPECT_TRUE(starts.seen.empty());
}

TEST_F(StartOnPress, OnlyBeginListensToPresses) {
  for (GameStates s :
       {GameStates::None, GameStates::InGame, GameStates::Win, GameStates::Lose, GameStates::Store}) {
    game().currentGameState = s;
    world.PressAt(world.frame());
    // The release in the second frame makes the next state's press a new one; a pointer still held
    // would prove nothing.
    world.ReleaseAt(world.frame() + 1);
    world.Frames(2);
    EXPECT_TRUE(starts.seen.empty()) << GameStateName(s);
    EXPECT_EQ(game().currentGameState, s);
  }
}

// Lose, Win and Lose again follow each other without a new level: each result overwrites the one
// before.
TEST_F(StartOnPress, EndStatesAreRecordedWhateverCameBefore) {
  LevelManager::instance->LevelFailed();
  EXPECT_EQ(game().currentGameState, GameStates::Lose);
  LevelManager::instance->LevelCompleted();
  EXPECT_EQ(game().currentGameState, GameStates::Win);
  LevelManager::instance->LevelFailed();
  EXPECT_EQ(game().currentGameState, GameStates::Lose);
  EXPECT_TRUE(LevelManager::instance->isLevelEnd);
}

// The canvas: Canvas / {StartScreen (panel), StoreButton / Label}; a button outside it.
class PressOverCanvas : public StartOnPress {
 protected:
  void SetUp() override {
    // The base setup has to run first, since the objects below are created in the scene it
    // launches.
    StartOnPress::SetUp();
    engine::Scene& s = *world.engine.activeScene();
    canvas = s.CreateObject("Canvas");
    panel = s.CreateObject("StartScreen", canvas);
    button = s.CreateObject("StoreButton", panel);
    label = s.CreateObject("Label", button);
    outside = s.CreateObject("OtherCanvasButton");
    query = std::make_shared<FakeCanvasQuery>();
    query->canvas = canvas;
    // The label is a child of the button but carries none itself, and `outside` has a button but
    // is not below the canvas. The cases below rest on these two differences.
    query->buttons = {button, outside};
    world.engine.services().Provide<GameCanvasQuery>(query);
  }
  // Queues the press for the frame about to run and reports whether any start has been recorded. A
  // caller that uses it repeatedly must clear `starts` and release the pointer in between, or an
  // earlier start would count again.
  bool PressStartsPlay(std::vector<engine::SceneObject*> hits) {
    query->hits = std::move(hits);
    world.PressAt(world.frame());
    world.Frames(1);
    return !starts.seen.empty();
  }

  std::shared_ptr<FakeCanvasQuery> query;
  engine::SceneObject *canvas, *panel, *button, *label, *outside;
};

TEST_F(PressOverCanvas, APressOnAButtonBelowTheCanvasDoesNotStartPlay) {
  // The button is second in the hits, behind its label, so the search must go beyond the first
  // hit.
  EXPECT_FALSE(PressStartsPlay({label, button, panel}));
  EXPECT_EQ(game().currentGameState, GameStates::Begin);
}

TEST_F(PressOverCanvas, PressesThatStartPlay) {
  struct Case {
    const char* what;
    std::vector<engine::SceneObject*> hits;
  };
  // With only the label hit, its parent button is not consulted. The outside button is hit
  // directly, yet it does not block because it lies outside the game canvas.
  const Case cases[] = {
      {"a panel", {panel}},
      {"nothing", {}},
      {"only a button's label", {label, panel}},
      {"a button outside the game canvas", {outside}},
  };
  for (const Case& c : cases) {
    // The last case left a recorded start and the state InGame, and either would spoil the next
    // result.
    starts.seen.clear();
    game().currentGameState = GameStates::Begin;
    EXPECT_TRUE(PressStartsPlay(c.hits)) << c.what;
    world.ReleaseAt(world.frame());
    world.Frames(1);
  }
}

// The same button that blocks a press above has no effect once there is no game canvas to be
// below.
TEST_F(PressOverCanvas, ASceneWithoutScreensLetsEveryPressStart) {
  query->canvas = nullptr;
  EXPECT_TRUE(PressStartsPlay({button}));
}

TEST_F(PressOverCanvas, TheUiRaycastRunsOnlyOnAPressInBegin) {
  world.Frames(5);
  game().currentGameState = GameStates::InGame;
  world.PressAt(world.frame());
  world.Frames(3);
  // Neither five idle frames in Begin nor a press during InGame may cost a raycast.
  EXPECT_EQ(query->raycasts, 0);
  game().currentGameState = GameStates::Begin;
  world.ReleaseAt(world.frame());
  world.PressAt(world.frame() + 1);
  // The button blocks the start, so the state stays Begin. Of the three frames the first releases,
  // the second presses and the third only holds, so a count of 1 shows that holding does not
  // raycast again.
  query->hits = {button};
  world.Frames(3);
  EXPECT_EQ(query->raycasts, 1);
}

}  // namespace
}  // namespace gf::game::testing
