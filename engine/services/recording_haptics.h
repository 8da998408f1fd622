#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/log_sink.h"
#include "engine/services/haptics.h"

namespace gf::engine {

struct RecordingHapticsDef {
  // Pretend the device has haptic hardware; when false, presets record whether they fell back.
  bool supported = true;
  LogSink log = {};
};

// Desktop stand-in for the haptics library: records every call in order (the most recent
// kMaxKeptRecords of them) and logs one
// "haptics: " line per call. Records are for the state dump.
class RecordingHaptics final : public Haptics {
 public:
  explicit RecordingHaptics(RecordingHapticsDef def = {});
  ~RecordingHaptics() override;

  bool IsSupported() const override { return supported_; }
  void PlayPreset(HapticPreset preset, const HapticPresetOptions& options = {}) override;
  void PlayContinuous(const ContinuousHaptic& haptic) override;

  // Array of call objects, oldest first: {"call":"preset","preset":"RigidImpact","fallBackToVibration":
  // true,"rumbleControllers":false,"controllerId":-1,"felt":"haptic"} or {"call":"continuous",...}.
  // "felt" is what the player would feel: "haptic", "vibration" or "nothing".
  const nlohmann::json& Records() const { return *records_; }
  void ClearRecords();

 private:
  const char* Felt(bool fallBackToVibration) const;
  void Log(const std::string& message) const;

  bool supported_;
  LogSink log_;
  std::unique_ptr<nlohmann::json> records_;  // an array
};

}  // namespace gf::engine
