/*
 * Wires the engine's modules together in two steps. InstallEngineServices creates the shared
 * services, adds their sections to the state dump and registers component types and asset loaders.
 * InstallEngineSystems then adds the systems that do the work during frames, looking up the
 * services they need, so it has to run second. SetUpEngine puts the game's hook, the input script
 * and the recorder between the two, so that input sources are in place before the systems that
 * read them.
 */
#include "engine/app/engine_modules.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/anim/register_anim_types.h"
#include "engine/app/app_options.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/camera/register_camera_types.h"
#include "engine/core/engine.h"
#include "engine/data/state_dump.h"
#include "engine/fx/register_fx_types.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/tap_system.h"
#include "engine/ragdoll/ragdoll.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_assets.h"
#include "engine/services/desktop_analytics.h"
#include "engine/services/desktop_social_sdk.h"
#include "engine/services/recording_haptics.h"
#include "engine/services/settings_store.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/register_ui_types.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_input_system.h"

namespace gf::engine {

namespace {

// The desktop social SDK answers on a later frame, as a real one does. Services outlive the
// engine's systems, so the raw pointer stays good.
class SocialSdkPump : public EngineSystem {
 public:
  explicit SocialSdkPump(DesktopSocialSdk& sdk) : sdk_(sdk) {}
  void OnBeginFrame(Engine&) override { sdk_.Pump(); }

 private:
  DesktopSocialSdk& sdk_;
};

// Each section looks its service up when the dump is made, so nothing is captured here and the
// order of providing does not matter. A missing service gives an empty object or array, which
// keeps the section's JSON type the same. DumpSections itself must already be provided, or no
// section is added.
void AddDumpSections(Engine& engine) {
  DumpSections* sections = engine.services().Get<DumpSections>();
  if (!sections) return;
  sections->Add("settings", [](Engine& e) {
    nlohmann::json out = nlohmann::json::object();
    if (auto* s = e.services().Get<SettingsStore>())
      for (const auto& [key, value] : s->All()) out[key] = value;
    return out;
  });
  sections->Add("haptics", [](Engine& e) {
    auto* h = e.services().Get<RecordingHaptics>();
    return h ? h->Records() : nlohmann::json::array();
  });
  sections->Add("analytics", [](Engine& e) {
    auto* a = e.services().Get<DesktopAnalytics>();
    return a ? a->Records() : nlohmann::json::array();
  });
  sections->Add("social", [](Engine& e) {
    auto* s = e.services().Get<DesktopSocialSdk>();
    return s ? s->Records() : nlohmann::json::array();
  });
  sections->Add("sounds", [](Engine& e) {
    auto* a = e.services().Get<Audio>();
    return a ? a->DumpJson() : nlohmann::json::object();
  });
}

}  // namespace

void InstallEngineServices(Engine& engine, const AppOptions& options) {
  Log& log = engine.log();
  // Holds a reference to the engine's log, so whatever keeps this sink must not use it after the
  // log is gone.
  auto sink = [&log](std::string_view line) { log.Write(line); };

  auto settings =
      std::make_shared<SettingsStore>(SettingsStoreDef{.path = options.settingsPath, .log = sink});
  engine.services().Provide<SettingsStore>(settings);

  auto haptics = std::make_shared<RecordingHaptics>(RecordingHapticsDef{.log = sink});
  // One object under two types: game code can ask for the interface, while the dump needs the
  // concrete type for Records(). Analytics and the social SDK below follow the same pattern.
  engine.services().Provide<RecordingHaptics>(haptics);
  engine.services().Provide<Haptics>(haptics);

  // Progression events go beside the settings file, one JSON line each.
  const std::filesystem::path eventsPath = settings->Path().parent_path() / "analytics.jsonl";
  // The events path comes from the store and not from options.settingsPath, which may be empty. A
  // replay with its settings in a scratch folder thus keeps its events there too, and they go when
  // the folder is removed.
  auto analytics =
      std::make_shared<DesktopAnalytics>(DesktopAnalyticsDef{.eventsPath = eventsPath, .log = sink});
  engine.services().Provide<DesktopAnalytics>(analytics);
  engine.services().Provide<Analytics>(analytics);

  auto social = std::make_shared<DesktopSocialSdk>(DesktopSocialSdkDef{.log = sink});
  engine.services().Provide<DesktopSocialSdk>(social);
  engine.services().Provide<SocialSdk>(social);

  // Headless the mix goes nowhere (but is still made and metered); the window opens a device.
  engine.services().Provide<Audio>(std::make_shared<Audio>(AudioDef{.clock = &engine.time()}));

  AddDumpSections(engine);
  // Component types of the engine modules, for scene files.

  RegisterPhysicsTypes();
  RegisterAnimTypes();
  RegisterUiTypes();
  RegisterCameraTypes();
  RegisterFxTypes();
  RegisterRagdollTypes();
  RegisterRenderTypes();
  // Loaders go into this engine's asset library and, like the types above, must be in place before
  // SetUpEngine loads the first scene.
  RegisterRenderAssetLoaders(engine.assets());
  RegisterSpriteLoader(engine.assets());
}

bool InstallEngineSystems(Engine& engine, std::string& error) {
  if (auto* social = engine.services().Get<DesktopSocialSdk>())
    engine.AddSystem(std::make_unique<SocialSdkPump>(*social));
  engine.AddSystem(std::make_unique<UiInputSystem>());
  // Taps on objects go through the main camera.
  auto* taps = engine.AddSystem(std::make_unique<TapSystem>());
  // The main camera is looked up on each call, so a change of camera or scene needs no new set-up.
  // Without one the result is false and origin and direction stay as they were.
  taps->SetScreenRay([&engine](glm::vec2 screen, glm::vec3& origin, glm::vec3& direction) {
    const Camera* camera = Camera::Main(engine);
    if (!camera) return false;
    const Ray ray = camera->ScreenRay(screen);
    origin = ray.origin;
    direction = ray.direction;
    return true;
  });
  // Physics filters with the layer table the data module read (the one copy of layers.json).
  const LayerTable* layers = engine.services().Get<LayerTable>();
  // The conditional yields a table by value, so physics gets the layers as they stand now; without
  // the service it gets a default-constructed table.
  engine.AddSystem(std::make_unique<PhysicsSystem>(
      PhysicsWorldDef{.layers = layers ? *layers : LayerTable{}, .log = engine.log().Sink()}));
  engine.AddSystem(std::make_unique<TweenSystem>());
  if (auto* audio = engine.services().Get<Audio>()) engine.AddSystem(std::make_unique<AudioSystem>(*audio));
  return true;
}

}  // namespace gf::engine
