/*
 * Keeps analytics calls as JSON records in memory, logs them, and appends accepted progression
 * events to a file as JSON lines. SetBuildVersion and Initialize touch only the records and the
 * log, but a version set earlier is attached to later file lines. If the file cannot be opened or
 * written it is left closed, and recording goes on in memory.
 */
#include "engine/services/desktop_analytics.h"

#include <cassert>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/services/json_text.h"
#include "engine/services/record_history.h"

namespace gf::engine {

std::string_view ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  assert(false && "analytics: ProgressionStatus value out of range; was an integer cast to it?");
  return "unknown";
}

namespace {

// ISO 8601 in UTC with milliseconds, e.g. 2024-03-09T07:05:03.250Z.
std::string IsoTime(std::chrono::system_clock::time_point when) {
  const auto sinceEpoch = when.time_since_epoch();
  // The remainder is the part below a second: 1250 ms gives 250, and the zero padding below prints
  // 50 as .050.
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[40];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + length, sizeof text - length, ".%03dZ", static_cast<int>(millis < 0 ? 0 : millis));
  return text;
}

}  // namespace

DesktopAnalytics::DesktopAnalytics(DesktopAnalyticsDef def)
    : eventsPath_(std::move(def.eventsPath)),
      log_(std::move(def.log)),
      clock_(std::move(def.clock)),
      records_(std::make_unique<nlohmann::json>(nlohmann::json::array())) {
  // Fills in a default so that AddProgressionEvent can call the clock unchecked.
  if (!clock_) clock_ = [] { return std::chrono::system_clock::now(); };
  if (eventsPath_.empty()) return;
  std::error_code ec;
  // The error code overload reports failure without throwing; if the directory is still missing,
  // the open below fails and is logged.
  if (eventsPath_.has_parent_path()) std::filesystem::create_directories(eventsPath_.parent_path(), ec);
  file_.open(eventsPath_, std::ios::app | std::ios::binary);
  if (!file_) {
    // A fresh stream is closed and carries no error flags, which AppendToFile reads as memory
    // only.
    file_ = std::ofstream();
    Log("cannot open " + eventsPath_.string() + " for events; recording them in memory only");
  }
}

void DesktopAnalytics::SetBuildVersion(std::string_view version) {
  buildVersion_ = ToValidUtf8(version);
  AppendRecord(*records_, {{"call", "setBuildVersion"}, {"version", buildVersion_}});
  Log("build version " + buildVersion_);
}

void DesktopAnalytics::Initialize() {
  // Saved before the flag is set, so the record can tell a repeat from the first call.
  const bool again = initialized_;
  initialized_ = true;
  AppendRecord(*records_, {{"call", "initialize"}, {"again", again}});
  Log(again ? "initialised again (no effect)" : "initialised");
}

void DesktopAnalytics::AddProgressionEvent(ProgressionStatus status, std::string_view name) {
  const std::string statusName(ProgressionStatusName(status));
  // Converted before it enters any JSON, because dump throws on invalid UTF-8 by default.
  const std::string safeName = ToValidUtf8(name);
  nlohmann::json record = {
      {"call", "progression"}, {"status", statusName}, {"name", safeName}, {"initialized", initialized_}};
  // A refused event stays in the records and the log but gets no line in the file.
  if (name.empty()) {
    record["refused"] = "empty name";
    AppendRecord(*records_, std::move(record));
    Log("progression event " + statusName + " refused: its name is empty");
    return;
  }
  AppendRecord(*records_, std::move(record));
  Log("progression " + statusName + " " + safeName + (initialized_ ? "" : " (before initialise)"));

  // Ordered so each line reads time, status, name.
  nlohmann::ordered_json line = {{"time", IsoTime(clock_())}, {"status", statusName}, {"name", safeName}};
  if (!buildVersion_.empty()) line["build"] = buildVersion_;
  AppendToFile(line);
}

void DesktopAnalytics::AppendToFile(const nlohmann::ordered_json& line) {
  if (!file_.is_open()) return;
  file_ << line.dump() << '\n';
  file_.flush();  // one line per event; a crash loses at most the event being written
  // Checked after the flush, when buffered write errors surface. Closing makes the is_open test
  // above return early from then on, so the failure is logged once.
  if (!file_) {
    file_.close();
    Log("cannot write to " + eventsPath_.string() + "; recording events in memory only from now on");
  }
}

void DesktopAnalytics::Log(const std::string& message) const {
  log_("analytics: " + message);
}

// Defined here because the header only forward-declares nlohmann::json, and unique_ptr needs the
// complete type to delete it.
DesktopAnalytics::~DesktopAnalytics() = default;

}  // namespace gf::engine
