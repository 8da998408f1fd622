#include "game/flow/haptic_manager.h"

#include "game/flow/flow_ports.h"

namespace gf::game {

void HapticManager::Reflect(engine::TypeBuilder<HapticManager>&) {}

bool HapticManager::HapticsOn(engine::Engine& engine) { return ReadSetting(engine, kHapticOnKey, 1) == 1; }

namespace {
void PlayPreset(engine::Engine& engine, HapticPreset preset) {
  if (!HapticManager::HapticsOn(engine)) return;
  if (HapticsPort* haptics = Haptics(engine))
    haptics->PlayPreset(preset, /*fallbackToVibration=*/true, /*rumbleControllers=*/false);
}
}  // namespace

void HapticManager::SelectionVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::Selection); }
void HapticManager::SuccessVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::Success); }
void HapticManager::WarningVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::Warning); }
void HapticManager::FailVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::Failure); }
void HapticManager::LightVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::LightImpact); }
void HapticManager::MediumVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::MediumImpact); }
void HapticManager::HeavyVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::HeavyImpact); }
void HapticManager::RigidVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::RigidImpact); }
void HapticManager::SoftVibration(engine::Engine& e) { PlayPreset(e, HapticPreset::SoftImpact); }

void HapticManager::ContiniousVibrations(engine::Engine& e, float intensity, float sharpness, float duration) {
  if (!HapticsOn(e)) return;
  if (HapticsPort* haptics = Haptics(e)) haptics->PlayContinuous(intensity, sharpness, duration);
}

}  // namespace gf::game
