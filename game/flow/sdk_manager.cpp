/*
 * Ties the scene's life to the analytics and social SDKs, which are looked up as services and
 * passed over when absent. OnCreate brings up the social SDK. OnStart then acts on the role held
 * by the scene's SceneSystem: a logo scene initialises analytics and a game scene reports its
 * level's start. SceneSystem calls in for wins and restarts, and the three progression events
 * share SendProgression, which reads the stored counter at that moment.
 */
#include "game/flow/sdk_manager.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/singleton.h"
#include "engine/services/analytics.h"
#include "engine/services/social_sdk.h"
#include "game/flow/flow_services.h"
#include "game/flow/level_progression.h"
#include "game/flow/scene_system.h"

namespace gf::game {

engine::Ref<SDKManager> SDKManager::instance;

void SDKManager::Reflect(engine::TypeBuilder<SDKManager>& t) {
  t.Method("InitializeAnalyticsSDK", &SDKManager::InitializeAnalyticsSDK);
  t.Method("AnalyticsATTListenerNotDetermined", &SDKManager::AnalyticsATTListenerNotDetermined);
  t.Method("AnalyticsATTListenerRestricted", &SDKManager::AnalyticsATTListenerRestricted);
  t.Method("AnalyticsATTListenerDenied", &SDKManager::AnalyticsATTListenerDenied);
  t.Method("AnalyticsATTListenerAuthorized", &SDKManager::AnalyticsATTListenerAuthorized);
  t.Method("SceneStartSDKManager", &SDKManager::SceneStartSDKManager);
  t.Method("WinSDKManager", &SDKManager::WinSDKManager);
  t.Method("FailSDKManager", &SDKManager::FailSDKManager);
}

void SDKManager::OnCreate() {
  engine::ClaimInstance(instance, this);
  engine::SocialSdk* social = SocialSdk(engine());
  if (!social) return;
  // The SDK outlives the scene that initialised it, so a later scene's manager can find it ready;
  // it then only activates the app and registers no second pair of callbacks.
  if (social->IsInitialized()) {
    social->ActivateApp();
    return;
  }
  engine::Engine* e = &engine();
  social->Initialize([e] { InitCallback(*e); }, [e](bool shown) { OnHideGame(*e, shown); });
}

void SDKManager::OnStart() {
  // Read here and not in OnCreate: SceneSystem claims its instance in its own OnCreate, and only
  // by OnStart have all the scene's components been created.
  const SceneSystem* sceneSystem = SceneSystem::instance.get();
  if (!sceneSystem) return;
  switch (sceneSystem->sceneType) {
    case SceneTypes::Logo:
      InitializeAnalyticsSDK();
      break;
    case SceneTypes::Game:
      SceneStartSDKManager();
      break;
    case SceneTypes::Loading:
    case SceneTypes::Store:
      break;
  }
}

void SDKManager::InitializeAnalyticsSDK() {
  engine::Analytics* analytics = Analytics(engine());
  if (analytics) {
    // Set ahead of Initialize so that the version is already in place when analytics starts.
    analytics->SetBuildVersion(kAnalyticsBuildVersion);
    analytics->Initialize();
  }
  engine().log().Write("sdk: analytics initialised (build " + std::string(kAnalyticsBuildVersion) + ")");
  if (analytics && !engine().isIOS()) analytics->Initialize();
}

void SDKManager::AnalyticsATTListenerNotDetermined() {
  if (auto* a = Analytics(engine())) a->Initialize();
}
void SDKManager::AnalyticsATTListenerRestricted() {
  if (auto* a = Analytics(engine())) a->Initialize();
}
void SDKManager::AnalyticsATTListenerDenied() {
  if (auto* a = Analytics(engine())) a->Initialize();
}
void SDKManager::AnalyticsATTListenerAuthorized() {
  if (auto* a = Analytics(engine())) a->Initialize();
}

void SDKManager::InitCallback(engine::Engine& engine) {
  engine::SocialSdk* social = SocialSdk(engine);
  // The callback carries no result, so success or failure is read back from the SDK itself.
  if (social && social->IsInitialized()) {
    social->ActivateApp();
  } else {
    engine.log().Write("sdk: the social SDK failed to initialise");
  }
}

void SDKManager::OnHideGame(engine::Engine& engine, bool isGameShown) {
  // The earlier scale is not remembered: when the game is shown again the scale becomes 1,
  // whatever it was before the SDK covered it.
  engine.time().timeScale = isGameShown ? 1.f : 0.f;
}

namespace {
// Names the event from the counter, so a fresh store with counter 0 reports Level_001. The log
// line is written with or without an analytics service, which lets the events be followed in a run
// that has none.
void SendProgression(engine::Engine& engine, engine::ProgressionStatus status, const char* logText) {
  const std::string name = ProgressionLevelName(ReadLevelToLoad(engine));
  if (engine::Analytics* analytics = Analytics(engine)) analytics->AddProgressionEvent(status, name);
  engine.log().Write(std::string(logText) + name);
}
}  // namespace

void SDKManager::SceneStartSDKManager() {
  SendProgression(engine(), engine::ProgressionStatus::Start, "Event Debug Level Start ");
}
void SDKManager::WinSDKManager() {
  SendProgression(engine(), engine::ProgressionStatus::Complete, "Event Debug Level Win ");
}
void SDKManager::FailSDKManager() {
  SendProgression(engine(), engine::ProgressionStatus::Fail, "Event Debug Level Fail ");
}

}  // namespace gf::game
