#include "engine/input/scripted_input.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "engine/core/input_file.h"

namespace gf::engine {

std::unique_ptr<ScriptedInput> ScriptedInput::Load(const std::string& filePath, const ScriptVerbs& verbs,
                                                   std::string& error) {
  std::string text, problem;
  if (!ReadInputFile(filePath, text, problem)) {
    error = "input: " + filePath + ": " + problem;
    return nullptr;
  }
  return Parse(text, filePath, verbs, error);
}

std::unique_ptr<ScriptedInput> ScriptedInput::Parse(std::string_view text, const std::string& fileName,
                                                    const ScriptVerbs& verbs, std::string& error) {
  auto script = std::make_unique<ScriptedInput>();
  std::istringstream lines{std::string(text)};
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.empty()) continue;
    const auto fail = [&](const std::string& what) {
      error = "input: " + fileName + ":" + std::to_string(number) + ": " + what;
      return nullptr;
    };
    char* end = nullptr;
    errno = 0;
    const long long frame = std::strtoll(parts[0].c_str(), &end, 10);
    if (*end != '\0' || frame < 0 || parts[0][0] == '-' || parts[0][0] == '+')
      return fail("expected a frame number 0 or more first, found '" + parts[0] + "'");
    if (errno == ERANGE || frame > kMaxScriptFrame)
      return fail("frame " + parts[0] + " is beyond the last frame a run can reach (" +
                  std::to_string(kMaxScriptFrame) + ")");
    if (parts.size() < 2) return fail("a verb must follow the frame number");
    const std::string& verb = parts[1];
    const ScriptVerbParser* parser = verbs.Find(verb);
    if (!parser) {
      std::string known;
      for (const auto& n : verbs.names()) known += (known.empty() ? "" : ", ") + n;
      return fail("unknown verb '" + verb + "' (known: " + known + ")");
    }
    std::string why;
    ScriptAction action = (*parser)({parts.begin() + 2, parts.end()}, why);
    if (!action) return fail(verb + ": " + (why.empty() ? "bad arguments" : why));
    script->events_.push_back({frame, number, verb, std::move(action)});
  }
  std::stable_sort(script->events_.begin(), script->events_.end(),
                   [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return script;
}

void ScriptedInput::OnBeginFrame(Engine& engine) {
  const int64_t frame = engine.time().framesDone;
  while (next_ < events_.size() && events_[next_].frame <= frame) events_[next_++].action(engine);
}

}  // namespace gf::engine
