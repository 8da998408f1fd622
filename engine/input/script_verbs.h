#pragma once
// The verbs of input scripts. Each verb parses its arguments once, when the script is loaded, into
// an action run at its frame; bad arguments are load errors. Game code adds its own verbs
// (engine.services().Get<ScriptVerbs>()->Add("sdk-hide", ...)) before the script is loaded.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace gf::engine {

class Engine;

using ScriptAction = std::function<void(Engine&)>;
// Returns the action, or an empty function with `error` set (e.g. "expected 2 numbers X Y").
using ScriptVerbParser =
    std::function<ScriptAction(const std::vector<std::string>& args, std::string& error)>;

class ScriptVerbs {
 public:
  // down X Y, move X Y, up, key NAME, time-scale S.
  static ScriptVerbs WithBuiltIns();

  // A verb added twice keeps the last parser.
  void Add(std::string verb, ScriptVerbParser parser);
  const ScriptVerbParser* Find(std::string_view verb) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, ScriptVerbParser, std::less<>> verbs_;
};

// Sets up the input module on an engine: provides ScriptVerbs (with the built-in verbs).
void InstallInputModule(Engine& engine);

}  // namespace gf::engine
