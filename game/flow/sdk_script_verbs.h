#pragma once
// Input-script verbs that drive the desktop social SDK, so a script pauses and resumes the game
// through the same callback a phone SDK would call:
//   FRAME sdk-hide    the SDK covers the game (time scale 0)
//   FRAME sdk-show    the SDK gives the game back (time scale 1)
namespace gf::engine {
class ScriptVerbs;
}

namespace gf::game {

void AddSdkScriptVerbs(engine::ScriptVerbs& verbs);

}  // namespace gf::game
