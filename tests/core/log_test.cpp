// The log keeps the recent past for the dump: the newest lines in order, within its line count
// and its block of text, whatever the lengths of the lines written.
#include "engine/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gf::engine {
namespace {

Log QuietLog() {
  Log log;
  log.SetEcho(false);
  return log;
}

TEST(Log, KeepsTheNewestLinesInOrderAndShowsEachWriteAtOnce) {
  Log log = QuietLog();
  EXPECT_TRUE(log.lines().empty());
  log.Write("aa");
  log.Write("");
  log.Write("gate: a line longer than a string's own buffer");
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"aa", "", "gate: a line longer than a string's own buffer"}));
  log.Write("bb");
  EXPECT_EQ(log.lines().back(), "bb") << "a line written after a read shows at the next read";
  log.Clear();
  EXPECT_TRUE(log.lines().empty());
  log.Write("after");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"after"}));
}

// Many short lines run into the line count, long ones into the text block; both drop the oldest
// and keep every line they keep whole, also where the text starts again at the block's start.
TEST(Log, DropsTheOldestLinesByCountAndByTextAndKeepsTheRestWhole) {
  struct Case {
    const char* name;
    size_t length;
    size_t lines;
  };
  const Case cases[] = {
      {"short lines beyond the count", 2, Log::kMaxKeptLines * 3 + 7},
      {"long lines beyond the text", 777, Log::kKeptTextBytes / 777 * 3 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Log log = QuietLog();
    const auto line = [&](size_t i) {
      std::string text = std::to_string(i) + ":";
      text.resize(std::max(c.length, text.size()), char('a' + i % 26));
      return text;
    };
    for (size_t i = 0; i < c.lines; ++i) log.Write(line(i));
    const std::vector<std::string>& kept = log.lines();
    ASSERT_FALSE(kept.empty());
    EXPECT_LE(kept.size(), Log::kMaxKeptLines);
    size_t text = 0;
    for (const std::string& l : kept) text += l.size();
    EXPECT_LE(text, Log::kKeptTextBytes);
    EXPECT_GE(text + 2 * c.length + 16, std::min(Log::kKeptTextBytes, Log::kMaxKeptLines * c.length) * 9 / 10)
        << "the recent past is kept, not only the last few lines";
    // The newest lines, whole and in order.
    const size_t first = c.lines - kept.size();
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i], line(first + i)) << "line " << first + i;
  }
}

TEST(Log, ALineLongerThanTheTextIsKeptCutAndTheRestMakeRoomForIt) {
  Log log = QuietLog();
  log.Write("before");
  log.Write(std::string(Log::kKeptTextBytes + 10, 'x'));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].size(), Log::kKeptTextBytes);
  log.Write("after");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"after"}));
}

}  // namespace
}  // namespace gf::engine
