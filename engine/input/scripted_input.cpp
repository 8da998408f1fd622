/*
 * Reads an input script into header values, per-frame times, an end frame and a list of events,
 * then runs the events as frames begin. Parse sends lines that do not start with a frame number to
 * ParseHeaderLine, handles dt and end itself and leaves other verbs to the ScriptVerbs table, so
 * bad arguments fail at load with file and line. ReadHeader takes in the header lines alone and
 * needs no verbs. OnBeginFrame walks the sorted events with next_, which moves forward as they
 * run.
 */
#include "engine/input/scripted_input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/core/input_file.h"

namespace gf::engine {

namespace {

// A plain file within the input size limit: a device such as /dev/zero is refused, not read forever.
bool ReadText(const std::string& filePath, std::string& text, std::string& error) {
  std::string problem;
  if (ReadInputFile(filePath, text, problem)) return true;
  error = "input: " + filePath + ": " + problem;
  return false;
}

// Takes a frame time above 0 and up to 1 second; anything after the number, as in 0.5s, refuses
// the word.
bool Seconds(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(out) && out > 0.f && out <= 1.f;
}

// One header line (`seed 7`); empty on success, else what is wrong.
std::string ParseHeaderLine(const std::vector<std::string>& parts, ScriptHeader& header) {
  const std::string& verb = parts[0];
  const size_t args = parts.size() - 1;
  char* end = nullptr;
  if (verb == "replay") {
    if (args != 1 || parts[1] != "1") return "replay: expected the format version 1";
    header.recording = true;
  } else if (verb == "seed") {
    const long long seed = args == 1 ? std::strtoll(parts[1].c_str(), &end, 10) : -1;
    // The count is tested first because end is null until strtoll has run. A number too big for
    // strtoll comes back as its largest value and fails the range test.
    if (args != 1 || *end != '\0' || seed < 0 || seed > 0xffffffffLL)
      return "seed: expected one whole number 0 to 4294967295";
    header.seed = static_cast<uint32_t>(seed);
  } else if (verb == "scene") {
    if (args != 1) return "scene: expected one build index or scene file";
    header.scene = parts[1];
  } else if (verb == "dt") {
    float dt = 0.f;
    if (args != 1 || !Seconds(parts[1], dt)) return "dt: expected seconds above 0, at most 1";
    header.dt = dt;
  } else if (verb == "setting") {
    const long long value = args == 2 ? std::strtoll(parts[2].c_str(), &end, 10) : 0;
    if (args != 2 || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
      return "setting: expected a key and a whole 32-bit number";
    // A repeated key is an error, whereas a second seed, scene or dt line replaces the first.
    for (const auto& [key, _] : header.settings)
      if (key == parts[1]) return "setting: '" + key + "' given twice";
    header.settings.emplace_back(parts[1], static_cast<int32_t>(value));
  } else {
    return "expected a frame number 0 or more first, found '" + verb + "'";
  }
  return {};
}

std::vector<std::string> Words(std::string line) {
  // Cutting at the # first means a comment line yields no words and is skipped by the callers.
  if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
  std::istringstream words(line);
  std::vector<std::string> parts;
  for (std::string w; words >> w;) parts.push_back(w);
  return parts;
}

bool IsFrameNumber(const std::string& word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool ScriptedInput::ReadHeader(const std::string& filePath, ScriptHeader& header, std::string& error) {
  std::string text;
  if (!ReadText(filePath, text, error)) return false;
  std::istringstream lines{text};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::vector<std::string> parts = Words(line);
    // Event lines, and ones starting with a minus sign, are passed over unchecked; Parse reports
    // what is wrong with them.
    if (parts.empty() || IsFrameNumber(parts[0]) || parts[0][0] == '-') continue;
    if (std::string why = ParseHeaderLine(parts, header); !why.empty()) {
      error = "input: " + filePath + ":" + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

// The frame's own dt line wins, then the header's, then the caller's fallback.
float ScriptedInput::FrameTime(int64_t frame, float fallback) const {
  if (auto it = frameTimes_.find(frame); it != frameTimes_.end()) return it->second;
  return header_.dt.value_or(fallback);
}

std::unique_ptr<ScriptedInput> ScriptedInput::Load(const std::string& filePath, const ScriptVerbs& verbs,
                                                   std::string& error) {
  std::string text;
  if (!ReadText(filePath, text, error)) return nullptr;
  return Parse(text, filePath, verbs, error);
}

std::unique_ptr<ScriptedInput> ScriptedInput::Parse(std::string_view text, const std::string& fileName,
                                                    const ScriptVerbs& verbs, std::string& error) {
  auto script = std::make_unique<ScriptedInput>();
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::vector<std::string> parts = Words(line);
    if (parts.empty()) continue;
    const auto fail = [&](const std::string& what) {
      error = "input: " + fileName + ":" + std::to_string(number) + ": " + what;
      return nullptr;
    };
    if (!IsFrameNumber(parts[0]) && parts[0][0] != '-') {
      if (std::string why = ParseHeaderLine(parts, script->header_); !why.empty()) return fail(why);
      continue;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it, so an old ERANGE would fail a good
    // line.
    errno = 0;
    const long long frame = std::strtoll(parts[0].c_str(), &end, 10);
    // -0 would parse as 0, so the sign itself is refused.
    if (*end != '\0' || frame < 0 || parts[0][0] == '-')
      return fail("expected a frame number 0 or more first, found '" + parts[0] + "'");
    if (errno == ERANGE || frame > kMaxScriptFrame)
      return fail("frame " + parts[0] + " is beyond the last frame a run can reach (" +
                  std::to_string(kMaxScriptFrame) + ")");
    if (parts.size() < 2) return fail("a verb must follow the frame number");
    const std::string& verb = parts[1];
    // The frame loop's own verbs: this frame's real time, and where the run ends.
    if (verb == "dt") {
      float dt = 0.f;
      if (parts.size() != 3 || !Seconds(parts[2], dt)) return fail("dt: expected seconds above 0, at most 1");
      // A later dt line for the same frame replaces the earlier one.
      script->frameTimes_[frame] = dt;
      continue;
    }
    if (verb == "end") {
      if (parts.size() != 2) return fail("end: takes no arguments");
      // The earliest end wins: 300 followed by 200 leaves 200. A negative endFrame_ means none has
      // been read yet.
      script->endFrame_ = script->endFrame_ < 0 ? frame : std::min<int64_t>(script->endFrame_, frame);
      continue;
    }
    // dt and end are dealt with above, so a verb registered under either name is not looked up.
    const ScriptVerbParser* parser = verbs.Find(verb);
    if (!parser) {
      std::vector<std::string> names = verbs.names();
      names.insert(names.end(), {"dt", "end"});
      std::sort(names.begin(), names.end());
      std::string known;
      for (const auto& n : names) known += (known.empty() ? "" : ", ") + n;
      return fail("unknown verb '" + verb + "' (known: " + known + ")");
    }
    std::string why;
    ScriptAction action = (*parser)({parts.begin() + 2, parts.end()}, why);
    if (!action) return fail(verb + ": " + (why.empty() ? "bad arguments" : why));
    script->events_.push_back({frame, number, verb, std::move(action)});
  }
  // Lines may come in any frame order, but events of one frame must keep file order: a down and an
  // up on frame 10 could otherwise swap.
  std::stable_sort(script->events_.begin(), script->events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return script;
}

void ScriptedInput::OnBeginFrame(Engine& engine) {
  // The <= below also runs events whose frame has already passed, and next_ advances with each one
  // so that none runs twice.
  const int64_t frame = engine.time().framesDone;
  while (next_ < events_.size() && events_[next_].frame <= frame) events_[next_++].action(engine);
}

}  // namespace gf::engine
