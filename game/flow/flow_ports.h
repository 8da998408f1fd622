#pragma once
// The seams through which the game flow reaches the outside: stored settings, haptics, analytics
// and the social SDK. The app provides implementations through Engine::services(); a missing one
// reads as defaults and makes no calls, so a bare engine (unit tests, tools) still runs the flow.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gf::engine {
class Engine;
}

namespace gf::game {

class SettingsPort {
 public:
  virtual ~SettingsPort() = default;
  virtual int32_t GetInt(std::string_view key, int32_t defaultValue) = 0;
  virtual void SetInt(std::string_view key, int32_t value) = 0;
};

enum class HapticPreset : int32_t {
  Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact, RigidImpact, SoftImpact
};
const char* HapticPresetName(HapticPreset preset);

class HapticsPort {
 public:
  virtual ~HapticsPort() = default;
  virtual void PlayPreset(HapticPreset preset, bool fallbackToVibration, bool rumbleControllers) = 0;
  virtual void PlayContinuous(float intensity, float sharpness, float durationSeconds) = 0;
};

enum class ProgressionStatus : int32_t { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus status);

class AnalyticsPort {
 public:
  virtual ~AnalyticsPort() = default;
  virtual void SetBuildVersion(std::string_view version) = 0;  // for all platforms
  virtual void Initialize() = 0;
  virtual void ProgressionEvent(ProgressionStatus status, std::string_view levelName) = 0;
};

class SocialSdkPort {
 public:
  virtual ~SocialSdkPort() = default;
  virtual bool IsInitialized() const = 0;
  // The SDK keeps both callbacks for the life of the program: they must not capture anything
  // that dies with a scene.
  virtual void Initialize(std::function<void()> onInitialized, std::function<void(bool isGameShown)> onHideUnhide) = 0;
  virtual void ActivateApp() = 0;
};

// Look-ups on the engine's services; null when the app provided none.
SettingsPort* Settings(engine::Engine& engine);
HapticsPort* Haptics(engine::Engine& engine);
AnalyticsPort* Analytics(engine::Engine& engine);
SocialSdkPort* SocialSdk(engine::Engine& engine);

// Stored settings with the default when no store is provided.
int32_t ReadSetting(engine::Engine& engine, std::string_view key, int32_t defaultValue);
void WriteSetting(engine::Engine& engine, std::string_view key, int32_t value);

}  // namespace gf::game
