#pragma once
// Haptic pulses for game moments. Every operation reads "HapticOn" (default 1) at the moment of the
// call and plays only when it is exactly 1, so callers never test the setting themselves and a
// change by the haptics button applies at the next pulse.
//
// The operations are class-level: they take the engine instead of needing an instance.
#include "engine/core/component.h"

namespace gf::game {

inline constexpr const char* kHapticOnKey = "HapticOn";

class HapticManager : public engine::Component {
  GF_COMPONENT(HapticManager)
 public:
  static bool HapticsOn(engine::Engine& engine);

  // Presets fall back to a plain vibration on devices without haptics and rumble no controller.
  static void SelectionVibration(engine::Engine& engine);
  static void SuccessVibration(engine::Engine& engine);
  static void WarningVibration(engine::Engine& engine);
  static void FailVibration(engine::Engine& engine);
  static void LightVibration(engine::Engine& engine);
  static void MediumVibration(engine::Engine& engine);
  static void HeavyVibration(engine::Engine& engine);
  static void RigidVibration(engine::Engine& engine);
  static void SoftVibration(engine::Engine& engine);
  // No fallback preset and no controller rumble; duration in seconds.
  static void ContiniousVibrations(engine::Engine& engine, float intensity, float sharpness, float duration);
};

}  // namespace gf::game
