#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/log_sink.h"
#include "engine/services/social_sdk.h"

namespace gf::engine {

struct DesktopSocialSdkDef {
  // Pump() calls after Initialize before initialisation ends; at least 1, as a real SDK answers later.
  int initPumps = 1;
  // False makes initialisation end unsuccessfully, to exercise the game's failure path.
  bool initSucceeds = true;
  LogSink log = {};
};

// Desktop stand-in for the social SDK: records every call and every callback it makes (the most
// recent kMaxKeptRecords), logs a
// "social: " line for each, ends initialisation from Pump() and hides or shows the game on request.
class DesktopSocialSdk final : public SocialSdk {
 public:
  explicit DesktopSocialSdk(DesktopSocialSdkDef def = {});
  ~DesktopSocialSdk() override;

  bool IsInitialized() const override { return initialized_; }
  void Initialize(InitEndCallback onInitEnd, HideGameCallback onHideGame) override;
  void ActivateApp() override;

  // Called by the frame loop once per frame; ends a pending initialisation when its time comes.
  void Pump();
  // What the SDK does when it covers the game with its own screen and when it gives it back.
  // Each call reaches the hidden-or-shown callback, if one was given.
  void SimulateHide() { HideOrShow(false); }
  void SimulateShow() { HideOrShow(true); }

  // Array of call objects, oldest first, e.g. {"call":"initialize"}, {"call":"initEnd",
  // "initialized":true}, {"call":"activateApp","initialized":true}, {"call":"hideGame","isGameShown":false}.
  const nlohmann::json& Records() const { return *records_; }

 private:
  void HideOrShow(bool isGameShown);
  void Log(const std::string& message) const;

  int initPumps_;
  bool initSucceeds_;
  LogSink log_;
  bool initialized_ = false;
  int pumpsUntilInitEnd_ = 0;
  std::vector<InitEndCallback> pendingInitEnds_;  // every caller hears the end once, in call order
  HideGameCallback onHideGame_;
  std::unique_ptr<nlohmann::json> records_;  // an array
};

}  // namespace gf::engine
