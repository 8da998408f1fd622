// Input scripts: any bytes give a script whose events are in frame order within the frame limit, or
// one error line naming the file and line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/script_verbs.h"
#include "engine/input/scripted_input.h"
#include "game/flow/sdk_script_verbs.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace gf::engine;
  static const ScriptVerbs verbs = [] {
    ScriptVerbs v = ScriptVerbs::WithBuiltIns();
    gf::game::AddSdkScriptVerbs(v);
    return v;
  }();
  fuzz::QuietStderr quiet;
  std::string error;
  auto script = ScriptedInput::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt",
                                     verbs, error);
  if (!script) {
    if (error.rfind("input: fuzz.txt:", 0) != 0) std::abort();  // errors name the file and line
    return 0;
  }
  int64_t previous = 0;
  for (const auto& event : script->events()) {
    if (event.frame < previous || event.frame > ScriptedInput::kMaxScriptFrame) std::abort();
    previous = event.frame;
  }
  return 0;
}
