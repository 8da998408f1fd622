#include "engine/services/desktop_social_sdk.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gf::engine {
namespace {

using nlohmann::json;

// Plays the game's side the way the start-up code does: initialise, and on the end callback
// activate the app if initialised.
struct GameSide {
  std::vector<std::string> events;
  DesktopSocialSdk& sdk;
  void Start() {
    sdk.Initialize(
        [this] {
          events.push_back(sdk.IsInitialized() ? "initEnd ok" : "initEnd failed");
          if (sdk.IsInitialized()) sdk.ActivateApp();
        },
        [this](bool isGameShown) { events.push_back(isGameShown ? "shown" : "hidden"); });
  }
};

TEST(DesktopSocialSdk, InitialisationEndsOnAPumpNeverInsideInitialize) {
  DesktopSocialSdk sdk({.initPumps = 2});
  GameSide game{{}, sdk};
  game.Start();
  EXPECT_TRUE(game.events.empty());
  EXPECT_FALSE(sdk.IsInitialized());
  sdk.Pump();
  EXPECT_TRUE(game.events.empty());
  sdk.Pump();
  EXPECT_EQ(game.events, (std::vector<std::string>{"initEnd ok"}));
  EXPECT_TRUE(sdk.IsInitialized());
  sdk.Pump();
  EXPECT_EQ(game.events.size(), 1u) << "the end callback runs once";

  sdk.ActivateApp();  // the next scene finds it initialised
  const json expected = json::parse(R"([
    {"call":"initialize","alreadyInitialized":false},
    {"call":"initEnd","initialized":true},
    {"call":"activateApp","initialized":true},
    {"call":"activateApp","initialized":true}
  ])");
  EXPECT_EQ(sdk.Records(), expected);
}

TEST(DesktopSocialSdk, HideAndShowReachTheCallbackInOrder) {
  std::vector<std::string> log;
  DesktopSocialSdk sdk({.log = [&log](std::string_view line) { log.emplace_back(line); }});
  sdk.SimulateHide();  // nobody registered yet: recorded, not delivered
  GameSide game{{}, sdk};
  game.Start();
  sdk.Pump();
  sdk.SimulateHide();
  sdk.SimulateShow();
  sdk.SimulateHide();
  EXPECT_EQ(game.events, (std::vector<std::string>{"initEnd ok", "hidden", "shown", "hidden"}));
  const json& records = sdk.Records();
  EXPECT_EQ(records[0], json::parse(R"({"call":"hideGame","isGameShown":false,"delivered":false})"));
  EXPECT_EQ(records.back(), json::parse(R"({"call":"hideGame","isGameShown":false,"delivered":true})"));
  EXPECT_EQ(log.front(), "social: hiding the game (no callback registered)");
  for (const std::string& line : log) EXPECT_EQ(line.rfind("social: ", 0), 0u) << line;
}

TEST(DesktopSocialSdk, FailedInitialisationStillEndsAndReportsNotInitialised) {
  DesktopSocialSdk sdk({.initSucceeds = false});
  GameSide game{{}, sdk};
  game.Start();
  sdk.Pump();
  EXPECT_EQ(game.events, (std::vector<std::string>{"initEnd failed"}));
  EXPECT_FALSE(sdk.IsInitialized());
  EXPECT_EQ(sdk.Records().back(), json::parse(R"({"call":"initEnd","initialized":false})"));
}

// Two scenes may start initialising before the first end arrives: each hears the end once, and the
// newer scene's hide callback is the one that is live.
TEST(DesktopSocialSdk, SecondInitializeWhilePendingJoinsTheFirst) {
  DesktopSocialSdk sdk;
  GameSide first{{}, sdk}, second{{}, sdk};
  first.Start();
  second.Start();
  sdk.Pump();
  sdk.SimulateHide();
  EXPECT_EQ(first.events, (std::vector<std::string>{"initEnd ok"}));
  EXPECT_EQ(second.events, (std::vector<std::string>{"initEnd ok", "hidden"}));
}

}  // namespace
}  // namespace gf::engine
