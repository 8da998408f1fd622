#pragma once
// An engine with the flow's fakes provided, a build list of scenes made in code, and a frame-by-
// frame input feed: the real frame loop, scene replacement and routines, without scene files.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/services/desktop_analytics.h"
#include "engine/services/desktop_social_sdk.h"
#include "engine/services/recording_haptics.h"
#include "engine/services/settings_store.h"
#include "game/flow/event_manager.h"
#include "game/flow/scene_types.h"
#include "tests/flow/flow_fakes.h"

namespace gf::game::testing {

using SceneRecipe = std::function<void(engine::Scene&)>;

// Feeds presses and keys at given frames (frame numbers count from 0, as the engine's framesDone).
class InputFeed : public engine::EngineSystem {
 public:
  std::multimap<int64_t, std::function<void(engine::InputState&)>> events;
  void OnBeginFrame(engine::Engine& e) override {
    auto [from, to] = events.equal_range(e.time().framesDone);
    for (auto it = from; it != to; ++it) it->second(e.input());
  }
};

// Lets the social SDK end its initialisation, as the frame loop does.
class SocialSdkPump : public engine::EngineSystem {
 public:
  engine::DesktopSocialSdk* sdk = nullptr;
  void OnBeginFrame(engine::Engine&) override { sdk->Pump(); }
};

class FlowWorld {
 public:
  engine::Engine engine{MakeConfig()};
  static engine::EngineConfig MakeConfig() {
    engine::EngineConfig c;
    c.seed = 7;
    c.echoLog = false;
    return c;
  }
  std::filesystem::path settingsPath;
  std::shared_ptr<engine::SettingsStore> settings;
  std::shared_ptr<engine::RecordingHaptics> haptics;
  std::shared_ptr<engine::DesktopAnalytics> analytics;
  std::shared_ptr<engine::DesktopSocialSdk> social;
  InputFeed* input = nullptr;

  explicit FlowWorld(engine::DesktopSocialSdkDef socialDef = {});
  ~FlowWorld();

  // The build: logo, loading, store, then `levelScenes` level scenes (the usual contents of each,
  // made by the recipes below unless `recipes` overrides an index).
  void SetBuild(int levelScenes, std::map<int, SceneRecipe> recipes = {});
  void Launch(int buildIndex = 0) { ASSERT_TRUE(engine.scenes().LoadSceneNow(buildIndex)); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame(1.f / 60.f);
  }
  // Runs frames until the running scene has the build index, at most `limit` frames; returns the
  // frames it took or -1.
  int FramesUntilScene(int buildIndex, int limit = 1000);
  int activeIndex() { return engine.scenes().activeBuildIndex(); }
  int64_t frame() const { return engine.time().framesDone; }

  void PressAt(int64_t frame, glm::vec2 at = {540, 960});
  void ReleaseAt(int64_t frame);
  void KeyAt(int64_t frame, std::string key);

  // The analytics progression calls as "start Level_001", oldest first.
  std::vector<std::string> Progressions() const;
  // The haptic presets played, by name, oldest first ("continuous" for a continuous haptic).
  std::vector<std::string> HapticsPlayed() const;

  std::map<int, SceneRecipe> recipes;

 private:
  void RemoveSettingsFiles();
};

// The contents of each kind of scene, made of the flow's components.
void MakeLogoScene(engine::Scene& scene);
void MakeLoadingScene(engine::Scene& scene);
void MakeStoreScene(engine::Scene& scene);
// A level scene with every flow singleton, a movement base, a camera director and `enemies`
// living enemies under "/Tower".
void MakeLevelScene(engine::Scene& scene, int enemies = 0);

// Expect every event list to be empty: components must unsubscribe when they go.
void ExpectNoSubscribers();

}  // namespace gf::game::testing
