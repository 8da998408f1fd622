#pragma once
// Where a module writes its log lines. Every module gets one through its def struct; the program
// hands each the engine's log (Log::Sink), so every error line also reaches the state dump.
// A sink nobody wired writes to stderr: a line is never dropped.
#include <concepts>
#include <functional>
#include <string_view>
#include <utility>

namespace gf::engine {

class LogSink {
 public:
  LogSink() = default;
  template <class F>
  requires(!std::same_as<std::remove_cvref_t<F>, LogSink> && std::invocable<F&, std::string_view>)
      LogSink(F write)
      : write_(std::move(write)) {}

  // `line` already carries its "subsystem: " prefix.
  void operator()(std::string_view line) const;

 private:
  std::function<void(std::string_view)> write_;
};

}  // namespace gf::engine
