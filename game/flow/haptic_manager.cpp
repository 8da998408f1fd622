/*
 * Plays haptic feedback when the haptic setting is on and the engine has a haptics service;
 * otherwise the calls do nothing. The named vibrations differ only in the preset they hand to
 * PlayPreset, while ContiniousVibrations makes the same two checks itself and passes its
 * intensity, sharpness and duration on unchanged.
 */
#include "game/flow/haptic_manager.h"

#include "engine/services/haptics.h"
#include "game/flow/flow_services.h"

namespace gf::game {

void HapticManager::Reflect(engine::TypeBuilder<HapticManager>&) {}

bool HapticManager::HapticsOn(engine::Engine& engine) {
  // With no settings store the default of 1 comes back, so haptics count as on; a stored 2 counts
  // as off.
  return ReadSetting(engine, kHapticOnKey, 1) == 1;
}

namespace {
using engine::HapticPreset;

void PlayPreset(engine::Engine& engine, HapticPreset preset) {
  if (!HapticManager::HapticsOn(engine)) return;
  // The parameter named engine does not hide the namespace here, because a name before :: is
  // looked up only among namespaces and types.
  if (engine::Haptics* haptics = Haptics(engine))
    haptics->PlayPreset(
        preset,
        {.fallBackToVibration = true, .rumbleControllers = false, .controllerId = engine::kAllControllers});
}
}  // namespace

void HapticManager::SelectionVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::Selection);
}
void HapticManager::SuccessVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::Success);
}
void HapticManager::WarningVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::Warning);
}
void HapticManager::FailVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::Failure);
}
void HapticManager::LightVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::LightImpact);
}
void HapticManager::MediumVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::MediumImpact);
}
void HapticManager::HeavyVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::HeavyImpact);
}
void HapticManager::RigidVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::RigidImpact);
}
void HapticManager::SoftVibration(engine::Engine& e) {
  PlayPreset(e, HapticPreset::SoftImpact);
}

void HapticManager::ContiniousVibrations(engine::Engine& e, float intensity, float sharpness,
                                         float duration) {
  if (!HapticsOn(e)) return;
  // Unlike the presets, a continuous effect asks for no fallback to vibration.
  if (engine::Haptics* haptics = Haptics(e))
    haptics->PlayContinuous({.intensity = intensity,
                             .sharpness = sharpness,
                             .duration = duration,
                             .fallBackToVibration = false,
                             .rumbleControllers = false,
                             .controllerId = engine::kAllControllers});
}

}  // namespace gf::game
