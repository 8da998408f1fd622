#pragma once
// In-memory stand-ins for the flow's outside services; each records what the game asked of it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "game/flow/camera_state_player.h"
#include "game/flow/flow_ports.h"
#include "game/flow/game_canvas_query.h"
#include "game/flow/store_transition_screens.h"

namespace gf::game::testing {

class MemorySettings : public SettingsPort {
 public:
  std::map<std::string, int32_t, std::less<>> values;
  int32_t GetInt(std::string_view key, int32_t defaultValue) override {
    auto it = values.find(key);
    return it == values.end() ? defaultValue : it->second;
  }
  void SetInt(std::string_view key, int32_t value) override { values[std::string(key)] = value; }
};

class RecordingHaptics : public HapticsPort {
 public:
  std::vector<std::string> calls;
  void PlayPreset(HapticPreset preset, bool fallback, bool rumble) override {
    calls.push_back(std::string(HapticPresetName(preset)) + (fallback ? " fallback" : "") + (rumble ? " rumble" : ""));
  }
  void PlayContinuous(float intensity, float sharpness, float duration) override {
    calls.push_back("continuous " + std::to_string(intensity) + " " + std::to_string(sharpness) + " " +
                    std::to_string(duration));
  }
};

class RecordingAnalytics : public AnalyticsPort {
 public:
  std::vector<std::string> calls;
  void SetBuildVersion(std::string_view v) override { calls.push_back("version " + std::string(v)); }
  void Initialize() override { calls.push_back("initialize"); }
  void ProgressionEvent(ProgressionStatus s, std::string_view name) override {
    calls.push_back(std::string(ProgressionStatusName(s)) + " " + std::string(name));
  }
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
};

class FakeSocialSdk : public SocialSdkPort {
 public:
  bool initialized = false;
  bool initializeSucceeds = true;
  int initializeCalls = 0, activations = 0;
  std::function<void()> onInitialized;
  std::function<void(bool)> onHideUnhide;

  bool IsInitialized() const override { return initialized; }
  void Initialize(std::function<void()> done, std::function<void(bool)> hide) override {
    ++initializeCalls;
    onInitialized = std::move(done);
    onHideUnhide = std::move(hide);
    initialized = initializeSucceeds;
  }
  void ActivateApp() override { ++activations; }
};

// The UI raycast as a fixed list of hits; objects in `buttons` carry a button.
class FakeCanvasQuery : public GameCanvasQuery {
 public:
  engine::SceneObject* canvas = nullptr;
  std::vector<engine::SceneObject*> hits;
  std::vector<const engine::SceneObject*> buttons;
  mutable int raycasts = 0;

  engine::SceneObject* GameCanvas() const override { return canvas; }
  void RaycastAll(glm::vec2, std::vector<engine::SceneObject*>& out) const override {
    ++raycasts;
    out = hits;
  }
  bool HasButton(const engine::SceneObject& o) const override {
    for (auto* b : buttons)
      if (b == &o) return true;
    return false;
  }
};

class RecordingStoreScreens : public StoreTransitionScreens {
 public:
  std::vector<std::string> calls;
  engine::Routine DisableUnlockItemParent() override {
    calls.push_back("DisableUnlockItemParent");
    co_await engine::Wait(0.2f);
    calls.push_back("UnlockItemParentClosed");
  }
  void CloseCurtains() override { calls.push_back("CloseCurtains"); }
};

// Every director object gets a controller that appends the states played to one list.
class RecordingStatePlayers : public CameraStatePlayerLookup {
 public:
  std::vector<std::string>* played = nullptr;
  PlayStateFn FindOn(engine::SceneObject&) const override {
    auto* out = played;
    return [out](std::string_view state) { out->emplace_back(state); };
  }
};

}  // namespace gf::game::testing
