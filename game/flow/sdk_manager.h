#pragma once
// Starts the analytics and social SDKs, pauses the game while the social SDK covers it, and
// reports each level's start, completion and failure to analytics.
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace gf::game {

inline constexpr const char* kAnalyticsBuildVersion = "1.6";

class SDKManager : public engine::Component {
  GF_COMPONENT(SDKManager)
 public:
  static engine::Ref<SDKManager> instance;

  void InitializeAnalyticsSDK();
  // One per outcome of the iOS tracking-authorisation request; each initialises analytics.
  void AnalyticsATTListenerNotDetermined();
  void AnalyticsATTListenerRestricted();
  void AnalyticsATTListenerDenied();
  void AnalyticsATTListenerAuthorized();

  // Social SDK callbacks.
  void InitCallback() { InitCallback(engine()); }
  void OnHideGame(bool isGameShown) { OnHideGame(engine(), isGameShown); }
  // The forms the SDK holds on to: they reach the engine, never a component, since the SDK keeps
  // its callbacks after the scene that initialised it is gone.
  static void InitCallback(engine::Engine& engine);
  static void OnHideGame(engine::Engine& engine, bool isGameShown);

  // Progression events named after the stored counter at the moment of the call.
  void SceneStartSDKManager();
  void WinSDKManager();
  void FailSDKManager();

 protected:
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace gf::game
