#pragma once
// The engine's log: every line goes to stderr and is kept for the state dump.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log_sink.h"

namespace gf::engine {

class Log {
 public:
  // Lines are kept up to this many; older ones are dropped (the dump needs the recent past).
  static constexpr size_t kMaxKeptLines = 10000;

  void Write(std::string_view line);
  // A sink into this log, for the modules' def structs. The log must outlive what holds it.
  LogSink Sink() {
    return [this](std::string_view line) { Write(line); };
  }
  const std::vector<std::string>& lines() const { return lines_; }
  void SetEcho(bool echoToStderr) { echo_ = echoToStderr; }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  bool echo_ = true;
};

}  // namespace gf::engine
