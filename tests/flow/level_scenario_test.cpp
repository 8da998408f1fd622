// A level played through the real level scenes, the program's set-up and scripted input: the
// start-on-press rule over the real UI raycast, the refresh key, the next-level and restart
// reports, and haptics by the stored switch; asserted on the state dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/camera_manager.h"
#include "game/flow/haptic_manager.h"
#include "game/flow/scene_system.h"
#include "game/flow/ui_game_canvas_query.h"
#include "tests/flow/flow_world.h"
#include "tests/flow/game_run.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

int StateIn(const nlohmann::json& dump) {
  return GameRun::FieldIn(dump, "/Managers", "GameManager", "currentGameState").get<int>();
}

TEST(LevelPress, TheFirstPressStartsPlayAndASecondRaisesNothing) {
  GameRun run({.scene = "3", .script = {"10 down 540 960", "11 up", "30 down 300 400", "31 up"}});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(5);
  EXPECT_EQ(StateIn(run.Dump()), 1) << "the level starts in Begin";
  run.Frames(7);
  EXPECT_EQ(StateIn(run.Dump()), 2) << "the first press starts play";

  // A second OnStart would make the director play "PlayCam" again: park it elsewhere to see.
  auto* animator =
      run.engine().activeScene()->FindComponent<CameraManager>()->object().Find<engine::Animator>();
  animator->Play("WinCam");
  run.Frames(30);
  EXPECT_EQ(animator->currentStateName(), "WinCam") << "the second press raised OnStart again";
  EXPECT_EQ(StateIn(run.Dump()), 2);
}

// Level 1 with a button and a plain panel on its game canvas and a button on a canvas of its own;
// the program's canvas query is pointed at the game canvas, as the screens will do.
struct LevelWithButtons {
  GameRun run{{.scene = "3"}};
  InputFeed* feed = nullptr;

  LevelWithButtons() {
    EXPECT_TRUE(run.ok()) << run.error();
    run.Frames(1);
    engine::Scene& scene = *run.engine().activeScene();
    engine::SceneObject* canvas = scene.FindPath("/Canvas");
    Element(scene, "StoreButton", canvas, {-300, -600})->Attach<engine::Button>();
    Element(scene, "Panel", canvas, {300, -600});
    engine::SceneObject* other = scene.CreateObject("OtherCanvas");
    other->Attach<engine::Canvas>();
    Element(scene, "OtherButton", other, {0, 600})->Attach<engine::Button>();
    run.engine().services().Get<UiGameCanvasQuery>()->SetCanvasSupplier([canvas] { return canvas; });
    feed = run.engine().AddSystem(std::make_unique<InputFeed>());
  }
  static engine::SceneObject* Element(engine::Scene& scene, const char* name, engine::SceneObject* parent,
                                      glm::vec2 at) {
    engine::SceneObject* o = scene.CreateObject(name, parent);
    auto* rect = o->Attach<engine::UiRect>();
    rect->anchoredPosition = at;
    rect->size = {300, 120};
    o->Attach<engine::Image>();
    return o;
  }
  // Presses and releases at `p`; returns the game state afterwards.
  int PressAt(glm::vec2 p) {
    feed->events.emplace(run.frame(), [p](engine::InputState& in) { in.PointerDown(p); });
    feed->events.emplace(run.frame() + 1, [](engine::InputState& in) { in.PointerUp(); });
    run.Frames(2);
    return StateIn(run.Dump());
  }
};

TEST(PressOverTheGameCanvas, OnlyAButtonOnTheGameCanvasHoldsTheStart) {
  struct Case {
    const char* what;
    glm::vec2 at;  // screen pixels, y up (the screen is 1080x1920)
    bool starts;
  };
  const Case cases[] = {{"the game canvas's button", {240, 360}, false},
                        {"that button's corner", {240 + 149, 360 + 59}, false},
                        {"a panel on the game canvas", {840, 360}, true},
                        {"a button on another canvas", {540, 1560}, true},
                        {"nothing", {540, 960}, true}};
  for (const Case& c : cases) {
    LevelWithButtons level;  // each case needs a level still in Begin
    EXPECT_EQ(level.PressAt(c.at), c.starts ? 2 : 1) << c.what;
  }
}

TEST(PressOverTheGameCanvas, WithoutAGameCanvasEveryPressStarts) {
  LevelWithButtons level;
  level.run.engine().services().Get<UiGameCanvasQuery>()->SetCanvasSupplier({});
  EXPECT_EQ(level.PressAt({240, 360}), 2);
}

// Level 2 as it stands, less its guards.
std::string LevelWithoutEnemies() {
  std::ifstream in(std::string(GF_ASSET_DIR) + "/scenes/level_2.json");
  nlohmann::json level = nlohmann::json::parse(in);
  auto& objects = level["objects"];
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if (it->value("name", "") == "Enemies") {
      objects.erase(it);
      break;
    }
  const auto path = std::filesystem::temp_directory_path() /
                    ("gf_flow_level_without_enemies_" + std::to_string(getpid()) + ".json");
  std::ofstream(path) << level.dump();
  return path.string();
}

TEST(LevelEnd, TheSpaceKeyWinsALevelWithoutEnemies) {
  const std::string scene = LevelWithoutEnemies();
  GameRun run({.scene = scene, .script = {"20 key space"}});
  std::filesystem::remove(scene);
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(19);
  auto before = run.Dump();
  EXPECT_EQ(GameRun::FieldIn(before, "/Managers", "EnemyManager", "totalEnemy"), 0);
  EXPECT_EQ(GameRun::FieldIn(before, "/Managers", "LevelManager", "isLevelEnd"), false);
  run.Frames(3);
  auto after = run.Dump();
  EXPECT_EQ(GameRun::FieldIn(after, "/Managers", "LevelManager", "isLevelEnd"), true);
  EXPECT_EQ(StateIn(after), 3);
  EXPECT_EQ(GameRun::FieldIn(after, "/CameraDirector", "Animator", "currentState"), "WinCam");
}

TEST(LevelEnd, SetNextLevelReportsTheCompletionBeforeRaisingTheCounter) {
  GameRun run({.scene = "3", .storedSettings = {{"LevelToLoad", 6}}});
  ASSERT_TRUE(run.ok()) << run.error();
  run.Frames(2);
  SceneSystem::instance->SetNextLevel();
  run.Frames(2);
  const auto dump = run.Dump();
  // The completion carries the level just played (7), so it was read before the raise.
  EXPECT_EQ(GameRun::Progressions(dump), (Strings{"start Level_007", "complete Level_007"}));
  EXPECT_EQ(dump["settings"]["LevelToLoad"], 7);
  EXPECT_EQ(dump["scene"]["index"], 3) << "SetNextLevel loads nothing";
}

TEST(LevelEnd, FiveRestartsSendFiveFailsAndSixStartsWithOneName) {
  GameRun run({.scene = "4", .storedSettings = {{"LevelToLoad", 41}}});
  ASSERT_TRUE(run.ok()) << run.error();
  for (int i = 0; i < 5; ++i) {
    run.Frames(3);
    SceneSystem::instance->RestartGame();
  }
  run.Frames(3);
  const auto dump = run.Dump();
  EXPECT_EQ(dump["scene"]["index"], 4) << "a restart reloads the scene by its own index";
  Strings expected{"start Level_042"};
  for (int i = 0; i < 5; ++i) expected.insert(expected.end(), {"fail Level_042", "start Level_042"});
  EXPECT_EQ(GameRun::Progressions(dump), expected);
  EXPECT_EQ(dump["settings"]["LevelToLoad"], 41);
  // Every level scene load after the first signals one app activation.
  int activations = 0;
  for (const auto& r : dump["social"]) activations += r["call"] == "activateApp";
  EXPECT_EQ(activations, 6);
}

TEST(Haptics, TheStoredSwitchDecidesWhetherAnyPulseIsRecorded) {
  struct Case {
    int stored;  // -1: nothing stored
    bool plays;
  };
  for (const Case c : {Case{-1, true}, Case{1, true}, Case{0, false}, Case{2, false}}) {
    GameRunDef def{.scene = "3"};
    if (c.stored >= 0) def.storedSettings["HapticOn"] = c.stored;
    GameRun run(def);
    ASSERT_TRUE(run.ok()) << run.error();
    run.Frames(1);
    HapticManager::SoftVibration(run.engine());
    HapticManager::RigidVibration(run.engine());
    HapticManager::ContiniousVibrations(run.engine(), 0.5f, 0.3f, 0.2f);
    run.Frames(1);
    const auto haptics = run.Dump()["haptics"];
    ASSERT_EQ(haptics.size(), c.plays ? 3u : 0u) << "HapticOn " << c.stored;
    if (c.plays) {
      EXPECT_EQ(haptics[0]["preset"], "SoftImpact");
      EXPECT_EQ(haptics[1]["preset"], "RigidImpact");
      EXPECT_EQ(haptics[2]["call"], "continuous");
    }
  }
}

}  // namespace
}  // namespace gf::game::testing
