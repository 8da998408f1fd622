// The desktop back-ends keep only their recent calls for the dump, so a long session (an hour of
// firing with haptics on) does not grow memory without end. The newest calls are always kept.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/services/desktop_analytics.h"
#include "engine/services/desktop_social_sdk.h"
#include "engine/services/record_history.h"
#include "engine/services/recording_haptics.h"

namespace gf::engine {
namespace {

TEST(BackEndRecords, StayBoundedAndKeepTheNewestCalls) {
  RecordingHaptics haptics;
  DesktopAnalytics analytics;
  DesktopSocialSdk social;
  struct BackEnd {
    const char* name;
    std::function<void(int)> call;
    std::function<const nlohmann::json&()> records;
  };
  const BackEnd backEnds[] = {
      {"haptics", [&](int i) { haptics.PlayContinuous({.duration = 0.1f, .controllerId = i}); },
       [&]() -> const nlohmann::json& { return haptics.Records(); }},
      {"analytics",
       [&](int i) { analytics.AddProgressionEvent(ProgressionStatus::Start, "Level_" + std::to_string(i)); },
       [&]() -> const nlohmann::json& { return analytics.Records(); }},
      {"social", [&](int i) { i % 2 ? social.SimulateHide() : social.SimulateShow(); },
       [&]() -> const nlohmann::json& { return social.Records(); }},
  };
  const int calls = static_cast<int>(kMaxKeptRecords) * 5 + 7;
  for (const BackEnd& b : backEnds) {
    SCOPED_TRACE(b.name);
    size_t most = 0;
    for (int i = 1; i <= calls; ++i) {
      b.call(i);
      most = std::max(most, b.records().size());
    }
    EXPECT_LE(most, kMaxKeptRecords);
    EXPECT_GE(b.records().size(), kMaxKeptRecords * 9 / 10) << "the recent past is kept";
  }
  // The last record is the last call.
  EXPECT_EQ(haptics.Records().back()["controllerId"], calls);
  EXPECT_EQ(analytics.Records().back()["name"], "Level_" + std::to_string(calls));
  EXPECT_EQ(social.Records().back()["isGameShown"], false);
}

}  // namespace
}  // namespace gf::engine
