/*
 * Names haptic presets and checks continuous haptics before they are played. CheckContinuousHaptic
 * works on a copy: ClampUnit pulls intensity and sharpness into range, while a bad duration marks
 * the result unplayable.
 */
#include "engine/services/haptics.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace gf::engine {

std::string_view HapticPresetName(HapticPreset preset) {
  switch (preset) {
    case HapticPreset::Selection:
      return "Selection";
    case HapticPreset::Success:
      return "Success";
    case HapticPreset::Warning:
      return "Warning";
    case HapticPreset::Failure:
      return "Failure";
    case HapticPreset::LightImpact:
      return "LightImpact";
    case HapticPreset::MediumImpact:
      return "MediumImpact";
    case HapticPreset::HeavyImpact:
      return "HeavyImpact";
    case HapticPreset::RigidImpact:
      return "RigidImpact";
    case HapticPreset::SoftImpact:
      return "SoftImpact";
  }
  assert(false && "haptics: HapticPreset value out of range; was an integer cast to it?");
  return "Unknown";
}

namespace {

float ClampUnit(float value, bool& adjusted) {
  // NaN is caught first, since std::clamp would pass it through.
  const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  if (clamped != value) adjusted = true;  // also true for NaN, which equals nothing
  return clamped;
}

}  // namespace

CheckedContinuousHaptic CheckContinuousHaptic(const ContinuousHaptic& haptic) {
  CheckedContinuousHaptic checked{haptic};
  // Both calls share one flag that ClampUnit only raises, so intensity 1.5 with sharpness 0.5
  // gives 1, 0.5 and adjusted true.
  checked.haptic.intensity = ClampUnit(haptic.intensity, checked.adjusted);
  checked.haptic.sharpness = ClampUnit(haptic.sharpness, checked.adjusted);
  // The finite test is needed as well, because neither NaN nor positive infinity is below zero.
  if (!std::isfinite(haptic.duration) || haptic.duration < 0.0f) {
    checked.playable = false;
    checked.problem = "duration must be a finite number of seconds >= 0";
  }
  return checked;
}

}  // namespace gf::engine
