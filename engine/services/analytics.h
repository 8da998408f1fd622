#pragma once

#include <string_view>

namespace gf::engine {

enum class ProgressionStatus { Start, Complete, Fail };

// "start", "complete", "fail": the words used in logs, records and the events file.
std::string_view ProgressionStatusName(ProgressionStatus status);

// The analytics SDK. Calls report nothing back to the game: a back-end that cannot deliver logs it.
class Analytics {
 public:
  virtual ~Analytics() = default;
  // Applies to every platform; set before Initialize.
  virtual void SetBuildVersion(std::string_view version) = 0;
  // May be called more than once; a repeated call must be harmless.
  virtual void Initialize() = 0;
  virtual void AddProgressionEvent(ProgressionStatus status, std::string_view name) = 0;
};

}  // namespace gf::engine
