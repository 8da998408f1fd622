#pragma once
// The key names the game's input knows (what the window reports, lower case), so a script naming a
// key that no keyboard can produce is refused when it is read instead of silently doing nothing.
#include <string>
#include <string_view>

namespace gf::engine {

// Letters a..z, digits 0..9 and the named keys (space, escape, return, f1..f12, ...).
bool IsKnownKeyName(std::string_view name);
// "a..z, 0..9, space, escape, ..." for messages.
std::string KnownKeyNamesText();

}  // namespace gf::engine
