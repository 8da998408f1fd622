#pragma once
// SDL key codes to the engine's key names, by table ("space", "escape", "l", "f1" ...). The header
// takes plain ints so callers need not include SDL.
#include <string>

namespace gf::engine {

// Empty for keys the engine does not name.
std::string KeyNameFromSdlKeycode(int sdlKeycode);

}  // namespace gf::engine
