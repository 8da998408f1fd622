/*
 * Imitates an SDK whose initialisation ends some time after it is requested. Initialize queues its
 * callback and starts a countdown; Pump counts down and, at zero, settles the outcome and runs the
 * queue. HideOrShow forwards to the hide callback given last.
 */
#include "engine/services/desktop_social_sdk.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/services/record_history.h"

namespace gf::engine {

DesktopSocialSdk::DesktopSocialSdk(DesktopSocialSdkDef def)
    : initPumps_(std::max(1, def.initPumps)),
      initSucceeds_(def.initSucceeds),
      log_(std::move(def.log)),
      records_(std::make_unique<nlohmann::json>(nlohmann::json::array())) {}

void DesktopSocialSdk::Initialize(InitEndCallback onInitEnd, HideGameCallback onHideGame) {
  AppendRecord(*records_, {{"call", "initialize"}, {"alreadyInitialized", initialized_}});
  Log(initialized_ ? "initialise called again; already initialised" : "initialising");
  if (onInitEnd) pendingInitEnds_.push_back(std::move(onInitEnd));
  // Replaces the earlier hide callback, even with an empty one, whereas end callbacks accumulate.
  onHideGame_ = std::move(onHideGame);
  // A second call while one is pending joins it rather than restarting the wait.
  if (pumpsUntilInitEnd_ == 0) pumpsUntilInitEnd_ = initPumps_;
}

void DesktopSocialSdk::ActivateApp() {
  AppendRecord(*records_, {{"call", "activateApp"}, {"initialized", initialized_}});
  Log(initialized_ ? "app activated" : "app activated before initialisation ended (ignored by a real SDK)");
}

void DesktopSocialSdk::Pump() {
  // Zero means nothing is pending, and testing it first keeps the counter from going negative.
  // With initPumps_ = 2, the first call leaves 1 and returns, and the second reaches 0 and goes
  // on.
  if (pumpsUntilInitEnd_ == 0 || --pumpsUntilInitEnd_ > 0) return;
  // Set before the callbacks run. They run after a failure too, so a caller learns the outcome
  // from IsInitialized.
  initialized_ = initialized_ || initSucceeds_;
  AppendRecord(*records_, {{"call", "initEnd"}, {"initialized", initialized_}});
  Log(initialized_ ? "initialisation ended" : "initialisation failed");
  // Moved out first: a callback may call Initialize or ActivateApp on this SDK.
  std::vector<InitEndCallback> callbacks = std::exchange(pendingInitEnds_, {});
  for (InitEndCallback& callback : callbacks) callback();
}

void DesktopSocialSdk::HideOrShow(bool isGameShown) {
  AppendRecord(*records_,
               {{"call", "hideGame"}, {"isGameShown", isGameShown}, {"delivered", bool(onHideGame_)}});
  Log(std::string(isGameShown ? "showing" : "hiding") + " the game" +
      (onHideGame_ ? "" : " (no callback registered)"));
  if (!onHideGame_) return;
  HideGameCallback callback = onHideGame_;  // a copy: the callback may replace it through Initialize
  callback(isGameShown);
}

void DesktopSocialSdk::Log(const std::string& message) const {
  log_("social: " + message);
}

DesktopSocialSdk::~DesktopSocialSdk() = default;

}  // namespace gf::engine
