#pragma once
// The engine services the game flow uses, looked up on Engine::services(). A missing one reads as
// defaults and makes no calls, so a bare engine (unit tests, tools) still runs the flow.
#include <cstdint>
#include <string_view>

namespace gf::engine {
class Engine;
class SettingsStore;
class Haptics;
class Analytics;
class SocialSdk;
}  // namespace gf::engine

namespace gf::game {

engine::SettingsStore* Settings(engine::Engine& engine);
engine::Haptics* Haptics(engine::Engine& engine);
engine::Analytics* Analytics(engine::Engine& engine);
engine::SocialSdk* SocialSdk(engine::Engine& engine);

// Stored settings with the default when no store is provided.
int32_t ReadSetting(engine::Engine& engine, std::string_view key, int32_t defaultValue);
void WriteSetting(engine::Engine& engine, std::string_view key, int32_t value);

}  // namespace gf::game
