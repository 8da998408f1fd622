#include "engine/services/recording_haptics.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/services/record_history.h"

namespace gf::engine {
namespace {

std::string OnOff(bool value) {
  return value ? "on" : "off";
}

std::string ControllerText(bool rumble, int controllerId) {
  if (!rumble) return "off";
  return controllerId == kAllControllers ? "all" : "#" + std::to_string(controllerId);
}

}  // namespace

RecordingHaptics::RecordingHaptics(RecordingHapticsDef def)
    : supported_(def.supported),
      log_(std::move(def.log)),
      records_(std::make_unique<nlohmann::json>(nlohmann::json::array())) {}

const char* RecordingHaptics::Felt(bool fallBackToVibration) const {
  if (supported_) return "haptic";
  return fallBackToVibration ? "vibration" : "nothing";
}

void RecordingHaptics::PlayPreset(HapticPreset preset, const HapticPresetOptions& options) {
  const std::string name(HapticPresetName(preset));
  AppendRecord(*records_, {{"call", "preset"},
                           {"preset", name},
                           {"fallBackToVibration", options.fallBackToVibration},
                           {"rumbleControllers", options.rumbleControllers},
                           {"controllerId", options.controllerId},
                           {"felt", Felt(options.fallBackToVibration)}});
  Log("preset " + name + " (fallback " + OnOff(options.fallBackToVibration) + ", controllers " +
      ControllerText(options.rumbleControllers, options.controllerId) + ")");
}

void RecordingHaptics::PlayContinuous(const ContinuousHaptic& haptic) {
  const CheckedContinuousHaptic checked = CheckContinuousHaptic(haptic);
  const ContinuousHaptic& played = checked.haptic;
  nlohmann::json record = {{"call", "continuous"},
                           {"intensity", played.intensity},
                           {"sharpness", played.sharpness},
                           {"duration", checked.playable ? played.duration : 0.0f},
                           {"fallBackToVibration", played.fallBackToVibration},
                           {"rumbleControllers", played.rumbleControllers},
                           {"controllerId", played.controllerId},
                           {"felt", checked.playable ? Felt(played.fallBackToVibration) : "nothing"}};
  if (!checked.playable) record["refused"] = std::string(checked.problem);
  AppendRecord(*records_, std::move(record));

  if (!checked.playable) {
    Log("continuous haptic refused: " + std::string(checked.problem) + ", got " +
        std::to_string(haptic.duration));
    return;
  }
  Log("continuous intensity " + std::to_string(played.intensity) + " sharpness " +
      std::to_string(played.sharpness) + " duration " + std::to_string(played.duration) + " s" +
      (checked.adjusted ? " (clamped to 0..1)" : "") + " (fallback " + OnOff(played.fallBackToVibration) +
      ", controllers " + ControllerText(played.rumbleControllers, played.controllerId) + ")");
}

void RecordingHaptics::Log(const std::string& message) const {
  log_("haptics: " + message);
}

RecordingHaptics::~RecordingHaptics() = default;

void RecordingHaptics::ClearRecords() {
  *records_ = nlohmann::json::array();
}

}  // namespace gf::engine
