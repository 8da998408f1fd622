/*
 * Looks up the engine's concrete services by type and wraps the settings store so that callers of
 * the two setting functions need no null check.
 */
#include "game/flow/flow_services.h"

#include "engine/core/engine.h"
#include "engine/services/analytics.h"
#include "engine/services/haptics.h"
#include "engine/services/settings_store.h"
#include "engine/services/social_sdk.h"

namespace gf::game {

engine::SettingsStore* Settings(engine::Engine& e) {
  return e.services().Get<engine::SettingsStore>();
}
engine::Haptics* Haptics(engine::Engine& e) {
  return e.services().Get<engine::Haptics>();
}
engine::Analytics* Analytics(engine::Engine& e) {
  return e.services().Get<engine::Analytics>();
}
engine::SocialSdk* SocialSdk(engine::Engine& e) {
  return e.services().Get<engine::SocialSdk>();
}

int32_t ReadSetting(engine::Engine& engine, std::string_view key, int32_t defaultValue) {
  engine::SettingsStore* s = Settings(engine);
  return s ? s->GetInt(key, defaultValue) : defaultValue;
}

void WriteSetting(engine::Engine& engine, std::string_view key, int32_t value) {
  // With no store the write is dropped silently, and a later ReadSetting still returns whatever
  // default its caller passes.
  if (engine::SettingsStore* s = Settings(engine)) s->SetInt(key, value);
}

}  // namespace gf::game
