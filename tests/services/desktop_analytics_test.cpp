/*
 * Drives the desktop analytics back-end and checks its outputs: records in memory, log lines and a
 * JSON-lines file that is appended to. A log callback and a fixed clock are passed in where
 * needed, so messages and time stamps can be compared exactly. Each test works in its own
 * TempFolder. Between them they cover a normal run, a path that cannot be opened, and event names
 * that are empty or not valid UTF-8.
 */
#include "engine/services/desktop_analytics.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/services/temp_folder.h"

namespace gf::engine {
namespace {

using nlohmann::json;
using testing::ReadFile;
using testing::TempFolder;

std::chrono::system_clock::time_point FixedTime() {
  // 2024-03-09T07:05:03.250Z
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(1709967903250));
}

// getline drops the line ends, and a newline at the end of the text adds no empty entry: "a\n"
// gives one line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(DesktopAnalytics, RecordsCallsAndAppendsProgressionEventsAsJsonLines) {
  TempFolder folder;
  const auto path = folder / "analytics.jsonl";
  testing::WriteFile(path, "{\"earlier\":\"run\"}\n");  // appended to, never truncated
  std::vector<std::string> log;
  {
    // The inner scope destroys the back-end before the file is read back below, so nothing can
    // still be waiting in an open stream.
    DesktopAnalytics analytics({.eventsPath = path,
                                .log = [&log](std::string_view line) { log.emplace_back(line); },
                                .clock = FixedTime});
    EXPECT_TRUE(analytics.IsWritingFile());
    analytics.SetBuildVersion("1.6");
    analytics.Initialize();
    analytics.Initialize();
    analytics.AddProgressionEvent(ProgressionStatus::Start, "Level_001");
    analytics.AddProgressionEvent(ProgressionStatus::Fail, "Level_001");
    analytics.AddProgressionEvent(ProgressionStatus::Complete, "Level_1234");

    const json expected = json::parse(R"([
      {"call":"setBuildVersion","version":"1.6"},
      {"call":"initialize","again":false},
      {"call":"initialize","again":true},
      {"call":"progression","status":"start","name":"Level_001","initialized":true},
      {"call":"progression","status":"fail","name":"Level_001","initialized":true},
      {"call":"progression","status":"complete","name":"Level_1234","initialized":true}
    ])");
    EXPECT_EQ(analytics.Records(), expected);
    // One log line per call, so index 3 is the first progression event, after the build version
    // and two initialise calls.
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(log.at(3), "analytics: progression start Level_001");
  }
  // Only the three progression events reach the file, each with the build version set earlier.
  const std::vector<std::string> expectedLines = {
      R"({"earlier":"run"})",
      R"({"time":"2024-03-09T07:05:03.250Z","status":"start","name":"Level_001","build":"1.6"})",
      R"({"time":"2024-03-09T07:05:03.250Z","status":"fail","name":"Level_001","build":"1.6"})",
      R"({"time":"2024-03-09T07:05:03.250Z","status":"complete","name":"Level_1234","build":"1.6"})",
  };
  EXPECT_EQ(Lines(ReadFile(path)), expectedLines);
}

TEST(DesktopAnalytics, UnopenableFileIsLoggedOnceAndRecordingGoesOn) {
  TempFolder folder;
  // A folder cannot be opened for writing even by root, so this failure does not depend on who
  // runs the test.
  std::filesystem::create_directory(folder / "analytics.jsonl");  // a folder where the file should be
  std::vector<std::string> log;
  DesktopAnalytics analytics({.eventsPath = folder / "analytics.jsonl",
                              .log = [&log](std::string_view line) { log.emplace_back(line); }});
  EXPECT_FALSE(analytics.IsWritingFile());
  ASSERT_EQ(log.size(), 1u);
  // rfind from position 0 is a starts-with check, leaving the rest of the message free.
  EXPECT_EQ(log[0].rfind("analytics: cannot open " + (folder / "analytics.jsonl").string(), 0), 0u) << log[0];
  analytics.AddProgressionEvent(ProgressionStatus::Start, "Level_007");
  EXPECT_EQ(analytics.Records().size(), 1u);
  EXPECT_EQ(log.size(), 2u);  // the event's own line, no repeat of the failure
}

TEST(DesktopAnalytics, BadEventNamesNeverBreakTheRecordsOrTheFile) {
  TempFolder folder;
  const auto path = folder / "analytics.jsonl";
  DesktopAnalytics analytics({.eventsPath = path, .clock = FixedTime});
  analytics.AddProgressionEvent(ProgressionStatus::Start, "");
  // The byte 0xff is not valid UTF-8. It must come back as the replacement character, bytes EF BF
  // BD, while the quote and the newline survive.
  analytics.AddProgressionEvent(ProgressionStatus::Start, "Level_\xff\"001\n");
  const json& records = analytics.Records();
  EXPECT_EQ(records[0]["refused"], "empty name");
  EXPECT_EQ(records[0]["initialized"], false);
  // By default dump throws on invalid UTF-8, so the name has to be repaired before it is recorded.
  EXPECT_NO_THROW(records.dump());
  const std::vector<std::string> lines = Lines(ReadFile(path));
  ASSERT_EQ(lines.size(), 1u) << "the refused event is not written; the newline in a name is escaped";
  EXPECT_EQ(json::parse(lines[0])["name"], "Level_\xEF\xBF\xBD\"001\n");
}

}  // namespace
}  // namespace gf::engine
