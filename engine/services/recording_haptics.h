#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>
#include <vector>

#include "engine/core/log_sink.h"
#include "engine/services/haptics.h"

namespace gf::engine {

struct RecordingHapticsDef {
  // Pretend the device has haptic hardware; when false, presets record whether they fell back.
  bool supported = true;
  LogSink log = {};
};

// Desktop stand-in for the haptics library: records every call in order (the most recent
// kMaxKeptRecords of them) and logs one "haptics: " line per call. Records are for the state dump.
//
// A call is played on every shot, so it takes nothing from the heap: it keeps a plain record in a
// list whose room is taken once, writes its line from a buffer on the stack, and the records
// become JSON only when somebody reads them.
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
  const nlohmann::json& Records() const;
  void ClearRecords();

 private:
  struct Call {
    bool continuous = false;
    HapticPreset preset = HapticPreset::Selection;
    ContinuousHaptic played;  // the continuous call's values, or the preset's options
    const char* felt = "";
    std::string_view refused;  // why a continuous call was refused (static text), or empty
  };

  const char* Felt(bool fallBackToVibration) const;
  void Keep(const Call& call);
  void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  bool supported_;
  LogSink log_;
  // Calls not yet turned into JSON, oldest first; Records() moves them into `records_`.
  mutable std::vector<Call> unread_;
  std::unique_ptr<nlohmann::json> records_;  // an array
};

}  // namespace gf::engine
