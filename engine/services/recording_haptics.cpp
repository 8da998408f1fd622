/*
 * Turns each haptic call into a plain record and a log line. PlayPreset and PlayContinuous fill a
 * Call, hand it to Keep and then format their line through Log. Records later converts the unread
 * calls to JSON and empties that list, so a call is converted at most once. The history is
 * therefore split, with older calls in records_ and newer ones in unread_, and code that trims or
 * clears it has to deal with both.
 */
#include "engine/services/recording_haptics.h"

#include <cstdarg>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/services/record_history.h"

namespace gf::engine {
namespace {

const char* OnOff(bool value) {
  return value ? "on" : "off";
}

// "off", "all" or "#2"; `buffer` holds the last.
const char* ControllerText(bool rumble, int controllerId, char (&buffer)[16]) {
  if (!rumble) return "off";
  if (controllerId == kAllControllers) return "all";
  // The longest int, "#-2147483648", takes 13 bytes with its terminating zero, so it fits.
  std::snprintf(buffer, sizeof buffer, "#%d", controllerId);
  return buffer;
}

}  // namespace

RecordingHaptics::RecordingHaptics(RecordingHapticsDef def)
    : supported_(def.supported),
      log_(std::move(def.log)),
      records_(std::make_unique<nlohmann::json>(nlohmann::json::array())) {
  // Keep trims before it adds, so the list stays within this room and push_back does not
  // reallocate.
  unread_.reserve(kMaxKeptRecords);
}

const char* RecordingHaptics::Felt(bool fallBackToVibration) const {
  if (supported_) return "haptic";
  return fallBackToVibration ? "vibration" : "nothing";
}

void RecordingHaptics::Keep(const Call& call) {
  if (unread_.size() >= kMaxKeptRecords) {
    // Nobody has read the records for a long while: the unread calls alone fill the history, so
    // the older JSON would be dropped anyway. Drop it and the oldest tenth, as AppendRecord does.
    *records_ = nlohmann::json::array();
    // Going from 2000 to 1800, plus the new call, gives 1801, so the remaining calls are shifted
    // once per 200 calls and not on each one.
    unread_.erase(unread_.begin(), unread_.begin() + static_cast<std::ptrdiff_t>(kMaxKeptRecords / 10));
  }
  unread_.push_back(call);
}

void RecordingHaptics::PlayPreset(HapticPreset preset, const HapticPresetOptions& options) {
  Keep({.continuous = false,
        .preset = preset,
        .played = {.fallBackToVibration = options.fallBackToVibration,
                   .rumbleControllers = options.rumbleControllers,
                   .controllerId = options.controllerId},
        .felt = Felt(options.fallBackToVibration)});
  const std::string_view name = HapticPresetName(preset);
  char controllers[16];
  // A string_view need not end in a zero, so its length goes along as the int that %.*s expects.
  Log("preset %.*s (fallback %s, controllers %s)", static_cast<int>(name.size()), name.data(),
      OnOff(options.fallBackToVibration),
      ControllerText(options.rumbleControllers, options.controllerId, controllers));
}

void RecordingHaptics::PlayContinuous(const ContinuousHaptic& haptic) {
  const CheckedContinuousHaptic checked = CheckContinuousHaptic(haptic);
  const ContinuousHaptic& played = checked.haptic;
  // `refused` is only a view, so the problem text has to outlive `checked`.
  Call call{.continuous = true,
            .played = played,
            .felt = checked.playable ? Felt(played.fallBackToVibration) : "nothing",
            .refused = checked.playable ? std::string_view{} : checked.problem};
  // The record of a refused call shows zero duration, while the log line below prints the duration
  // the caller passed.
  if (!checked.playable) call.played.duration = 0.0f;
  Keep(call);

  if (!checked.playable) {
    Log("continuous haptic refused: %.*s, got %f", static_cast<int>(checked.problem.size()),
        checked.problem.data(), haptic.duration);
    return;
  }
  char controllers[16];
  Log("continuous intensity %f sharpness %f duration %f s%s (fallback %s, controllers %s)", played.intensity,
      played.sharpness, played.duration, checked.adjusted ? " (clamped to 0..1)" : "",
      OnOff(played.fallBackToVibration),
      ControllerText(played.rumbleControllers, played.controllerId, controllers));
}

// Const for callers, yet it moves the unread calls into the array. The reference is to the live
// array, which later calls can change, so copy it to keep a snapshot.
const nlohmann::json& RecordingHaptics::Records() const {
  for (const Call& c : unread_) {
    nlohmann::json record;
    if (c.continuous) {
      record = {{"call", "continuous"},
                {"intensity", c.played.intensity},
                {"sharpness", c.played.sharpness},
                {"duration", c.played.duration}};
      if (!c.refused.empty()) record["refused"] = std::string(c.refused);
    } else {
      record = {{"call", "preset"}, {"preset", std::string(HapticPresetName(c.preset))}};
    }
    record["fallBackToVibration"] = c.played.fallBackToVibration;
    record["rumbleControllers"] = c.played.rumbleControllers;
    record["controllerId"] = c.played.controllerId;
    record["felt"] = c.felt;
    AppendRecord(*records_, std::move(record));
  }
  // clear() keeps the capacity, so the room reserved in the constructor is still there for the
  // next calls.
  unread_.clear();
  return *records_;
}

void RecordingHaptics::Log(const char* format, ...) const {
  char line[256] = "haptics: ";
  constexpr size_t kPrefix = sizeof("haptics: ") - 1;
  va_list args;
  va_start(args, format);
  // Writes after the 9 prefix characters; a line too long for the remaining 247 bytes is cut,
  // still zero-terminated.
  std::vsnprintf(line + kPrefix, sizeof line - kPrefix, format, args);
  va_end(args);
  log_(line);
}

// Defined here because the header only forward-declares nlohmann::json, and unique_ptr needs the
// full type to delete it.
RecordingHaptics::~RecordingHaptics() = default;

void RecordingHaptics::ClearRecords() {
  unread_.clear();
  *records_ = nlohmann::json::array();
}

}  // namespace gf::engine
