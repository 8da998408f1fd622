/*
 * Holds the table that maps a verb to its parser and fills it with the built-in ones. Parsing and
 * running are split: a parser checks the words and returns a closure over the parsed values, which
 * later acts on the engine's input or time. An empty function means failure, with the reason in
 * error.
 */
#include "engine/input/script_verbs.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/core/engine.h"
#include "engine/input/key_names.h"

namespace gf::engine {

namespace {

// The whole word must be used up, so 12px fails at the p; inf, nan and values too large for a
// float are refused by isfinite.
bool ParseNumber(const std::string& text, float& out) {
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return !text.empty() && *end == '\0' && std::isfinite(out);
}

ScriptVerbParser PointerVerb(bool isDown) {
  return [isDown](const std::vector<std::string>& args, std::string& error) -> ScriptAction {
    float x = 0, y = 0;
    if (args.size() != 2 || !ParseNumber(args[0], x) || !ParseNumber(args[1], y)) {
      error = "expected two numbers X Y (screen pixels, y up)";
      return {};
    }
    const glm::vec2 at{x, y};
    if (isDown) return [at](Engine& e) { e.input().PointerDown(at); };
    return [at](Engine& e) { e.input().PointerMove(at); };
  };
}

}  // namespace

ScriptVerbs ScriptVerbs::WithBuiltIns() {
  ScriptVerbs v;
  v.Add("down", PointerVerb(true));
  v.Add("move", PointerVerb(false));
  v.Add("up", [](const std::vector<std::string>& args, std::string& error) -> ScriptAction {
    if (!args.empty()) {
      error = "takes no arguments (the pointer rises where it was last put)";
      return {};
    }
    return [](Engine& e) { e.input().PointerUp(); };
  });
  v.Add("key", [](const std::vector<std::string>& args, std::string& error) -> ScriptAction {
    if (args.size() != 1) {
      error = "expected one key name (space, l, escape, ...)";
      return {};
    }
    if (!IsKnownKeyName(args[0])) {
      error = "unknown key name '" + args[0] + "' (known: " + KnownKeyNamesText() + ")";
      return {};
    }
    // The name is copied into the action, which outlives args.
    return [key = args[0]](Engine& e) { e.input().KeyDown(key); };
  });
  v.Add("time-scale", [](const std::vector<std::string>& args, std::string& error) -> ScriptAction {
    float s = 0;
    if (args.size() != 1 || !ParseNumber(args[0], s) || s < 0) {
      error = "expected one number 0 or more";
      return {};
    }
    return [s](Engine& e) { e.time().timeScale = s; };
  });
  return v;
}

void ScriptVerbs::Add(std::string verb, ScriptVerbParser parser) {
  verbs_[std::move(verb)] = std::move(parser);
}

// The map compares with std::less<>, so a string_view is looked up without building a string; an
// unknown verb gives nullptr.
const ScriptVerbParser* ScriptVerbs::Find(std::string_view verb) const {
  auto it = verbs_.find(verb);
  return it == verbs_.end() ? nullptr : &it->second;
}

std::vector<std::string> ScriptVerbs::names() const {
  std::vector<std::string> out;
  for (const auto& [name, _] : verbs_) out.push_back(name);
  return out;
}

void InstallInputModule(Engine& engine) {
  // A table already provided is kept, along with the verbs added to it, so a second call changes
  // nothing.
  if (!engine.services().Get<ScriptVerbs>())
    engine.services().Provide(std::make_shared<ScriptVerbs>(ScriptVerbs::WithBuiltIns()));
}

}  // namespace gf::engine
