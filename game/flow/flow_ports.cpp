/*
 * Turns haptic presets and progression statuses into fixed text and finds the app's ports by type
 * in the engine's services. ReadSetting and WriteSetting look the store up on each call and keep
 * no pointer, so without a store a read gives the caller's default and a write is dropped.
 */
#include "game/flow/flow_ports.h"

#include "engine/core/engine.h"

namespace gf::game {

const char* HapticPresetName(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection: return "Selection";
    case HapticPreset::Success: return "Success";
    case HapticPreset::Warning: return "Warning";
    case HapticPreset::Failure: return "Failure";
    case HapticPreset::LightImpact: return "LightImpact";
    case HapticPreset::MediumImpact: return "MediumImpact";
    case HapticPreset::HeavyImpact: return "HeavyImpact";
    case HapticPreset::RigidImpact: return "RigidImpact";
    case HapticPreset::SoftImpact: return "SoftImpact";
  }
  // Reached only by a value outside the enumerators, such as an integer cast to the enum. The
  // switch has no default case, so compilers can warn when a new preset is not handled.
  return "unknown";
}

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "start";
    case ProgressionStatus::Complete: return "complete";
    case ProgressionStatus::Fail: return "fail";
  }
  return "unknown";
}

SettingsPort* Settings(engine::Engine& engine) { return engine.services().Get<SettingsPort>(); }
HapticsPort* Haptics(engine::Engine& engine) { return engine.services().Get<HapticsPort>(); }
AnalyticsPort* Analytics(engine::Engine& engine) { return engine.services().Get<AnalyticsPort>(); }
SocialSdkPort* SocialSdk(engine::Engine& engine) { return engine.services().Get<SocialSdkPort>(); }

int32_t ReadSetting(engine::Engine& engine, std::string_view key, int32_t defaultValue) {
  SettingsPort* s = Settings(engine);
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}

void WriteSetting(engine::Engine& engine, std::string_view key, int32_t value) {
  if (SettingsPort* s = Settings(engine)) s->SetInt(key, value);
}

}  // namespace gf::game
