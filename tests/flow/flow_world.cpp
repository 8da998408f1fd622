/*
 * Runs the real engine over scenes made in code, with recording or temporary services around it.
 * The constructor provides the services and installs a factory that looks up a recipe by build
 * index whenever a scene loads. SetBuild() fills the recipes and the build list together, so it
 * has to come before a launch. Input is queued by frame number and delivered when that frame
 * begins. On destruction the scene is unloaded first, and then the static event lists, which all
 * worlds in the process share, are checked for handlers left behind.
 */
#include "tests/flow/flow_world.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/scene_manager.h"
#include "game/enemies/enemy.h"
#include "game/flow/camera_manager.h"
#include "game/flow/constant_container.h"
#include "game/flow/enemy_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/scene_system.h"
#include "game/flow/sdk_manager.h"

namespace gf::game::testing {

namespace {

// Builds a scene from a recipe in two slices, so an asynchronous load shows progress.
class RecipeBuilder : public engine::SceneBuilder {
 public:
  // The recipe is held by value, so a later SetBuild() does not affect a load already under way.
  RecipeBuilder(engine::Engine& e, const engine::SceneEntry& entry, int index, SceneRecipe recipe)
      : scene_(std::make_unique<engine::Scene>(&e, entry.name, index)), recipe_(std::move(recipe)) {}
  // The first call only reports 0.5, and the second runs the whole recipe and reports 1. Step()
  // must not follow TakeScene(), which leaves `scene_` null.
  float Step(std::string&) override {
    if (++steps_ == 1) return 0.5f;
    recipe_(*scene_);
    return 1.f;
  }
  std::unique_ptr<engine::Scene> TakeScene() override { return std::move(scene_); }

 private:
  std::unique_ptr<engine::Scene> scene_;
  SceneRecipe recipe_;
  int steps_ = 0;
};

SceneSystem* AddSceneSystem(engine::Scene& scene, SceneTypes type) {
  auto* s = scene.CreateObjectForBuild("SceneSystem")->Attach<SceneSystem>();
  s->sceneType = type;
  return s;
}

}  // namespace

FlowWorld::FlowWorld(engine::DesktopSocialSdkDef socialDef) {
  static int worlds = 0;
  // Handlers left by an earlier test would otherwise be called in this world and be counted by the
  // check in the destructor.
  EventManager::ClearAll();
  // The process id separates test programs running at the same time, and the counter separates
  // worlds within one process.
  settingsPath = std::filesystem::temp_directory_path() /
                 ("gf_flow_" + std::to_string(::getpid()) + "_" + std::to_string(++worlds) + ".db");
  // Must come before the store opens the path, or settings left by an earlier process with the
  // same id would be read.
  RemoveSettingsFiles();
  settings = std::make_shared<engine::SettingsStore>(engine::SettingsStoreDef{.path = settingsPath});
  haptics = std::make_shared<engine::RecordingHaptics>();
  analytics = std::make_shared<engine::DesktopAnalytics>();
  social = std::make_shared<engine::DesktopSocialSdk>(socialDef);
  engine.services().Provide<engine::SettingsStore>(settings);
  engine.services().Provide<engine::Haptics>(haptics);
  engine.services().Provide<engine::Analytics>(analytics);
  engine.services().Provide<engine::SocialSdk>(social);
  input = engine.AddSystem(std::make_unique<InputFeed>());
  engine.AddSystem(std::make_unique<SocialSdkPump>())->sdk = social.get();
  // The factory reads `recipes` at load time through `this`, so recipes set after construction are
  // found. An index without a recipe yields no builder.
  engine.scenes().SetBuilderFactory([this](engine::Engine& e, const engine::SceneEntry& entry,
                                           int index) -> std::unique_ptr<engine::SceneBuilder> {
    auto it = recipes.find(index);
    if (it == recipes.end()) return nullptr;
    return std::make_unique<RecipeBuilder>(e, entry, index, it->second);
  });
}

// The order matters. Unloading gives the components their chance to unsubscribe, and the check has
// to run before ClearAll(), which would hide what they left. The services and `settings` then let
// go of the store before its files are removed.
FlowWorld::~FlowWorld() {
  engine.scenes().UnloadActive();
  ExpectNoSubscribers();
  EventManager::ClearAll();
  engine.services().Clear();
  settings.reset();
  RemoveSettingsFiles();
}

void FlowWorld::RemoveSettingsFiles() {
  std::error_code ignored;
  // SQLite can keep a write-ahead log, a shared-memory file and a rollback journal beside a
  // database. The error_code overload reports a failed removal without throwing, which matters
  // because the destructor calls this.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::filesystem::remove(settingsPath.string() + suffix, ignored);
}

std::vector<std::string> FlowWorld::Progressions() const {
  std::vector<std::string> out;
  for (const auto& r : analytics->Records())
    if (r["call"] == "progression")
      out.push_back(r["status"].get<std::string>() + " " + r["name"].get<std::string>());
  return out;
}

std::vector<std::string> FlowWorld::HapticsPlayed() const {
  std::vector<std::string> out;
  // A preset is listed by its own name, any other haptic by the name of its call.
  for (const auto& r : haptics->Records())
    out.push_back(r["call"] == "preset" ? r["preset"].get<std::string>() : r["call"].get<std::string>());
  return out;
}

// Replaces the earlier recipes entirely. A recipe's index must equal its scene's position in
// `build`, because the factory searches by that index: with two level scenes, Level1 sits at 3 and
// Level2 at 4.
void FlowWorld::SetBuild(int levelScenes, std::map<int, SceneRecipe> overrides) {
  std::vector<engine::SceneEntry> build = {{"Logo", "logo"}, {"Loading", "loading"}, {"Store", "store"}};
  recipes = {{0, MakeLogoScene}, {1, MakeLoadingScene}, {2, MakeStoreScene}};
  for (int i = 0; i < levelScenes; ++i) {
    const int index = kFirstLevelSceneIndex + i;
    build.push_back({"Level" + std::to_string(i + 1), "level"});
    recipes[index] = [](engine::Scene& s) { MakeLevelScene(s, 1); };
  }
  // Applied last, so that an override wins over the default recipe at the same index.
  for (auto& [index, recipe] : overrides) recipes[index] = recipe;
  engine.scenes().SetBuildList(std::move(build));
}

// The check comes before each frame, so a scene that is already active gives 0. The check after
// the loop catches a scene that arrives with the last permitted frame and gives `limit`.
int FlowWorld::FramesUntilScene(int buildIndex, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (activeIndex() == buildIndex) return i;
    Frames(1);
  }
  return activeIndex() == buildIndex ? limit : -1;
}

// The feed looks for an exact frame number, so an event queued for a frame already run never
// fires. Events for the same frame run in the order they were added.
void FlowWorld::PressAt(int64_t f, glm::vec2 at) {
  input->events.emplace(f, [at](engine::InputState& in) { in.PointerDown(at); });
}
void FlowWorld::ReleaseAt(int64_t f) {
  input->events.emplace(f, [](engine::InputState& in) { in.PointerUp(); });
}
void FlowWorld::KeyAt(int64_t f, std::string key) {
  input->events.emplace(f, [key](engine::InputState& in) { in.KeyDown(key); });
}

void MakeLogoScene(engine::Scene& scene) {
  AddSceneSystem(scene, SceneTypes::Logo);
  scene.CreateObjectForBuild("SDKManager")->Attach<SDKManager>();
}

void MakeLoadingScene(engine::Scene& scene) {
  AddSceneSystem(scene, SceneTypes::Loading);
}

void MakeStoreScene(engine::Scene& scene) {
  AddSceneSystem(scene, SceneTypes::Store);
}

void MakeLevelScene(engine::Scene& scene, int enemies) {
  auto* managers = scene.CreateObjectForBuild("Managers");
  AddSceneSystem(scene, SceneTypes::Game);
  auto* base = scene.CreateObjectForBuild("MovementBase");
  managers->Attach<GameManager>()->movementBase = base;
  managers->Attach<LevelManager>();
  managers->Attach<EnemyManager>();
  managers->Attach<SDKManager>();
  auto* director = scene.CreateObjectForBuild("CameraDirector");
  engine::AnimatorDef states;
  states.states.resize(2);
  states.states[0].name = ConstantContainer::CameraNames::PLAY_CAM;
  states.states[1].name = ConstantContainer::CameraNames::WIN_CAM;
  director->Attach<engine::Animator>()->Define(std::move(states));
  auto* camera = director->Attach<CameraManager>();
  // The cameras are plain objects below the director, without a camera component of their own.
  camera->playVirtualCamera = scene.CreateObjectForBuild("PlayCamera", director);
  camera->winVirtualCamera = scene.CreateObjectForBuild("WinCamera", director);
  auto* tower = scene.CreateObjectForBuild("Tower");
  // Names count from 0, so "/Tower/Enemy1" is the second enemy. The tower exists even when there
  // are none.
  for (int i = 0; i < enemies; ++i)
    scene.CreateObjectForBuild("Enemy" + std::to_string(i), tower)->Attach<Enemy>();
}

// The checks are non-fatal, so one run names every list that still has a handler.
void ExpectNoSubscribers() {
  EXPECT_EQ(EventManager::OnStart.subscriberCount(), 0u) << "a component left a handler on OnStart";
  EXPECT_EQ(EventManager::OnBegin.subscriberCount(), 0u) << "a component left a handler on OnBegin";
  EXPECT_EQ(EventManager::OnWin.subscriberCount(), 0u) << "a component left a handler on OnWin";
  EXPECT_EQ(EventManager::OnLose.subscriberCount(), 0u) << "a component left a handler on OnLose";
}

}  // namespace gf::game::testing
