#pragma once
// The engine's log: every line goes to stderr and is kept for the state dump.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log_sink.h"

namespace gf::engine {

// Lines are written during play (a gate logs every bullet it multiplies), so writing one takes
// nothing from the heap: the recent lines are kept as text in one block taken at the first line,
// the oldest giving way to new ones. lines() turns them into strings when the dump or a test asks.
class Log {
 public:
  // Lines are kept up to this many, and up to kKeptTextBytes of their text; older ones are
  // dropped (the dump needs the recent past). A longer line is kept cut to that length.
  static constexpr size_t kMaxKeptLines = 10000;
  static constexpr size_t kKeptTextBytes = size_t{1} << 20;

  void Write(std::string_view line);
  // A sink into this log, for the modules' def structs. The log must outlive what holds it.
  LogSink Sink() {
    return [this](std::string_view line) { Write(line); };
  }
  // The kept lines, oldest first. The list is rebuilt when lines were written since the last call.
  const std::vector<std::string>& lines() const;
  void SetEcho(bool echoToStderr) { echo_ = echoToStderr; }
  void Clear();

 private:
  struct Span {
    size_t start = 0;  // in text_
    size_t size = 0;
  };
  void DropOldest();
  const Span& Oldest() const { return spans_[first_]; }

  std::unique_ptr<char[]> text_;   // kKeptTextBytes; a line never wraps round its end
  std::unique_ptr<Span[]> spans_;  // kMaxKeptLines, a ring from first_
  size_t first_ = 0;
  size_t count_ = 0;
  size_t head_ = 0;  // where the next line's text goes
  mutable std::vector<std::string> lines_;
  mutable bool linesStale_ = false;
  bool echo_ = true;
};

}  // namespace gf::engine
