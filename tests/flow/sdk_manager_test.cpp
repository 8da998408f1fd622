// SDK start-up in the logo and level scenes, the social SDK's hide/show pausing the game, and the
// progression events.
#include "game/flow/sdk_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/flow/level_progression.h"
#include "game/flow/scene_system.h"
#include "tests/flow/flow_world.h"

namespace gf::game::testing {
namespace {

using Strings = std::vector<std::string>;

// Keeps the order of the records, so the tests can compare whole call sequences. Each record must
// hold a string under "call".
Strings Calls(const nlohmann::json& records) {
  Strings out;
  for (const auto& r : records) out.push_back(r["call"].get<std::string>());
  return out;
}

// Counts frames of a timed routine's waits: stands still at time scale 0.
class Ticker : public engine::Component {
  GF_COMPONENT(Ticker)
 public:
  int ticks = 0;

 protected:
  void OnStart() override { StartRoutine(Tick()); }

 private:
  engine::Routine Tick() {
    for (;;) {
      // Waits on scaled time: 30 frames at scale 1 are 0.5 s, or about five ticks, and at scale 0
      // the wait never ends.
      co_await engine::Wait(0.1f);
      ++ticks;
    }
  }
};
void Ticker::Reflect(engine::TypeBuilder<Ticker>&) {}

TEST(SdkStartUp, TheLogoSceneStartsBothSdksAndLaterScenesSignalActivation) {
  FlowWorld world;
  world.SetBuild(1);
  world.Launch(0);
  // Checked before any further frame, so the whole analytics start-up has to happen during the
  // launch itself.
  EXPECT_EQ(Calls(world.analytics->Records()), (Strings{"setBuildVersion", "initialize", "initialize"}))
      << "a second initialise off iOS";
  EXPECT_EQ(world.analytics->Records()[0]["version"], "1.6");
  // Only the request is recorded so far; the SDK finishes initialising in the frames run next.
  EXPECT_EQ(Calls(world.social->Records()), (Strings{"initialize"}));
  world.Frames(2);
  EXPECT_TRUE(world.social->IsInitialized());
  EXPECT_EQ(Calls(world.social->Records()), (Strings{"initialize", "initEnd", "activateApp"}))
      << "the end of initialisation signals activation";

  // 400 frames leave ample room for the two 90-frame holds and the load.
  ASSERT_GE(world.FramesUntilScene(3, 400), 0);
  EXPECT_EQ(Calls(world.social->Records()).back(), "activateApp")
      << "a level scene load signals one activation";
  // Three start-up calls plus one start event make four. An SDK manager in a later scene that
  // started analytics again would raise the count.
  EXPECT_EQ(Calls(world.analytics->Records()).size(), 4u)
      << "analytics starts once per launch, then one start event";
  EXPECT_EQ(world.Progressions(), (Strings{"start Level_001"}));
}

TEST(SdkStartUp, AFailedSocialInitialisationIsOnlyLogged) {
  // The SDK is set to finish its initialisation after one pump and to report failure.
  FlowWorld world(engine::DesktopSocialSdkDef{.initPumps = 1, .initSucceeds = false});
  world.SetBuild(1);
  world.Launch(0);
  world.Frames(2);
  bool logged = false;
  // The loop looks at every line, since other lines may follow the error in the log.
  for (const auto& line : world.engine.log().lines())
    logged |= line == "sdk: the social SDK failed to initialise";
  EXPECT_TRUE(logged);
  // A failed initialisation must not be followed by activateApp.
  EXPECT_EQ(Calls(world.social->Records()), (Strings{"initialize", "initEnd"}));
  EXPECT_GE(world.FramesUntilScene(3, 400), 0) << "the game runs on";
}

TEST(SdkStartUp, HidingTheGameStandsScaledTimeStillUntilItIsShown) {
  FlowWorld world;
  // The entry stands in for the builder of scene 3, so it has to build the normal level itself
  // before adding the ticker.
  world.SetBuild(1, {{3, [](engine::Scene& s) {
                        MakeLevelScene(s);
                        s.CreateObjectForBuild("Ticker")->Attach<Ticker>();
                      }}});
  world.Launch(0);
  world.Frames(2);
  ASSERT_GE(world.FramesUntilScene(3, 400), 0);
  // The callbacks were given by the logo scene's SDK manager, which is gone: they must still work.
  Ticker* ticker = world.engine.activeScene()->FindComponent<Ticker>();
  world.Frames(30);
  const int before = ticker->ticks;
  // Shows that the ticker really runs, without which standing still later would prove nothing.
  EXPECT_GT(before, 0);

  world.social->SimulateHide();
  // No frame runs in between, so the hide callback has to set the time scale at once.
  EXPECT_EQ(world.engine.time().timeScale, 0.f);
  // 120 frames would be 2 s, or about twenty ticks, if scaled time were running.
  world.Frames(120);
  EXPECT_EQ(ticker->ticks, before) << "routine waits stand still while hidden";

  world.social->SimulateShow();
  EXPECT_EQ(world.engine.time().timeScale, 1.f);
  world.Frames(30);
  EXPECT_GT(ticker->ticks, before);
}

TEST(SdkStartUp, OnHideGameSetsTheTimeScale) {
  FlowWorld world;
  world.SetBuild(1);
  world.Launch(3);
  // The argument tells whether the game is shown, despite the method's name: false stops scaled
  // time and true restores it.
  SDKManager::instance->OnHideGame(false);
  EXPECT_EQ(world.engine.time().timeScale, 0.f);
  SDKManager::instance->OnHideGame(true);
  EXPECT_EQ(world.engine.time().timeScale, 1.f);
}

TEST(SdkStartUp, LoadingAndStoreScenesSendNothing) {
  FlowWorld world;
  // The store scene is given an SDK manager on purpose, so the empty record comes from the
  // manager's own choice and not from its absence.
  world.SetBuild(1, {{2, [](engine::Scene& s) {
                        MakeStoreScene(s);
                        s.CreateObjectForBuild("SDKManager")->Attach<SDKManager>();
                      }}});
  world.Launch(kStoreSceneIndex);
  world.Frames(5);
  EXPECT_TRUE(world.analytics->Records().empty());
}

TEST(SdkProgression, EventsCarryTheCounterReadAtTheCallAndLogTheirLine) {
  FlowWorld world;
  world.SetBuild(1);
  world.Launch(3);
  // The reference holds for the whole test because no scene is loaded after the launch.
  SDKManager& sdk = *SDKManager::instance;
  // The stored counter is changed with no reload, so a name cached at launch would still read
  // Level_001. 41 must give Level_042.
  world.settings->SetInt(kLevelToLoadKey, 41);
  sdk.WinSDKManager();
  // Numbers are padded to at least three digits but never cut: 1233 gives Level_1234.
  world.settings->SetInt(kLevelToLoadKey, 1233);
  sdk.FailSDKManager();
  EXPECT_EQ(world.Progressions(), (Strings{"start Level_001", "complete Level_042", "fail Level_1234"}));
  const auto& lines = world.engine.log().lines();
  // Matches a whole line, not a part of one.
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  EXPECT_TRUE(has("Event Debug Level Start Level_001"));
  EXPECT_TRUE(has("Event Debug Level Win Level_042"));
  EXPECT_TRUE(has("Event Debug Level Fail Level_1234"));
}

}  // namespace
}  // namespace gf::game::testing
