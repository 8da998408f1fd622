#pragma once

#include <string_view>

namespace gf::engine {

enum class HapticPreset {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
};

std::string_view HapticPresetName(HapticPreset preset);

// Every controller the device knows about.
inline constexpr int kAllControllers = -1;

struct HapticPresetOptions {
  // On a device without haptic hardware, play a plain vibration instead of nothing.
  bool fallBackToVibration = true;
  bool rumbleControllers = false;
  int controllerId = kAllControllers;
};

struct ContinuousHaptic {
  float intensity = 1.0f;  // 0..1
  float sharpness = 1.0f;  // 0..1
  float duration = 0.0f;   // seconds, >= 0
  // Unlike presets, a continuous haptic plays nothing on devices without haptics unless asked.
  bool fallBackToVibration = false;
  bool rumbleControllers = false;
  int controllerId = kAllControllers;
};

// Intensity and sharpness clamped to 0..1 (NaN reads as 0); a negative or non-finite duration is
// refused with `problem` naming it. Back-ends run every continuous haptic through this.
struct CheckedContinuousHaptic {
  ContinuousHaptic haptic;
  bool playable = true;
  bool adjusted = false;  // a value was clamped
  std::string_view problem = {};
};
CheckedContinuousHaptic CheckContinuousHaptic(const ContinuousHaptic& haptic);

// The device's haptics library. A phone back-end wraps the platform's; the desktop one records.
class Haptics {
 public:
  virtual ~Haptics() = default;
  // Whether the device has haptic hardware (without it presets may fall back to a vibration).
  virtual bool IsSupported() const = 0;
  virtual void PlayPreset(HapticPreset preset, const HapticPresetOptions& options = {}) = 0;
  virtual void PlayContinuous(const ContinuousHaptic& haptic) = 0;
};

}  // namespace gf::engine
