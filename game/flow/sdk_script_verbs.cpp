/*
 * Builds each verb in two stages: the parser rejects arguments and returns an action, and the
 * action looks up the desktop SDK only when it runs. A run without that SDK logs the verb and
 * carries on.
 */
#include "game/flow/sdk_script_verbs.h"

#include "engine/core/engine.h"
#include "engine/input/script_verbs.h"
#include "engine/services/desktop_social_sdk.h"

namespace gf::game {

namespace {

// Both lambdas keep `verb` as a bare pointer, so it has to outlive the parsed script; the string
// literals passed below do.
engine::ScriptVerbParser SdkVerb(const char* verb, void (engine::DesktopSocialSdk::*call)()) {
  return [verb, call](const std::vector<std::string>& args, std::string& error) -> engine::ScriptAction {
    if (!args.empty()) {
      error = std::string(verb) + " takes no arguments";
      return {};
    }
    return [verb, call](engine::Engine& e) {
      if (auto* sdk = e.services().Get<engine::DesktopSocialSdk>()) {
        (sdk->*call)();
      } else {
        e.log().Write(std::string("input: ") + verb + ": no desktop social SDK in this run");
      }
    };
  };
}

}  // namespace

void AddSdkScriptVerbs(engine::ScriptVerbs& verbs) {
  verbs.Add("sdk-hide", SdkVerb("sdk-hide", &engine::DesktopSocialSdk::SimulateHide));
  verbs.Add("sdk-show", SdkVerb("sdk-show", &engine::DesktopSocialSdk::SimulateShow));
}

}  // namespace gf::game
