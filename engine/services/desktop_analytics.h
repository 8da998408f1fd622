#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/log_sink.h"
#include "engine/services/analytics.h"

namespace gf::engine {

struct DesktopAnalyticsDef {
  // Progression events are appended here as JSON lines; empty keeps them in memory only.
  std::filesystem::path eventsPath = {};
  LogSink log = {};
  // Wall clock for the "time" field; tests put a fixed one here.
  std::function<std::chrono::system_clock::time_point()> clock = {};
};

// Desktop stand-in for the analytics SDK: records every call (the most recent kMaxKeptRecords, for
// the state dump), logs an
// "analytics: " line per call and appends each progression event to the events file as one line:
//   {"time":"2024-03-09T07:05:03.250Z","status":"start","name":"Level_001","build":"1.6"}
class DesktopAnalytics final : public Analytics {
 public:
  explicit DesktopAnalytics(DesktopAnalyticsDef def = {});
  ~DesktopAnalytics() override;

  void SetBuildVersion(std::string_view version) override;
  void Initialize() override;
  void AddProgressionEvent(ProgressionStatus status, std::string_view name) override;

  // Array of call objects, oldest first. No wall-clock time here, so dumps of seeded runs repeat.
  const nlohmann::json& Records() const { return *records_; }
  bool IsInitialized() const { return initialized_; }
  // False when the events file could not be opened or written (logged once).
  bool IsWritingFile() const { return file_.is_open(); }

 private:
  void AppendToFile(const nlohmann::ordered_json& line);
  void Log(const std::string& message) const;

  std::filesystem::path eventsPath_;
  LogSink log_;
  std::function<std::chrono::system_clock::time_point()> clock_;
  std::ofstream file_;
  std::string buildVersion_;
  bool initialized_ = false;
  std::unique_ptr<nlohmann::json> records_;  // an array
};

}  // namespace gf::engine
