/*
 * Turns an SDL key code into an engine key name: letters and digits are built from the code
 * itself, other keys are looked up in a fixed table, and a code found in neither gives an empty
 * string, which SdlWindow::PollEvents takes as a key to drop.
 */
#include "engine/app/sdl_input_map.h"

#include <SDL.h>

namespace gf::engine {
namespace {

struct KeyEntry {
  SDL_Keycode code;
  const char* name;
};

// Two codes may share a name: Return and keypad Enter both give "return", so listeners cannot tell
// them apart.
const KeyEntry kNamedKeys[] = {
    {SDLK_SPACE, "space"},
    {SDLK_ESCAPE, "escape"},
    {SDLK_RETURN, "return"},
    {SDLK_KP_ENTER, "return"},
    {SDLK_TAB, "tab"},
    {SDLK_BACKSPACE, "backspace"},
    {SDLK_DELETE, "delete"},
    {SDLK_UP, "up"},
    {SDLK_DOWN, "down"},
    {SDLK_LEFT, "left"},
    {SDLK_RIGHT, "right"},
    {SDLK_LSHIFT, "left shift"},
    {SDLK_RSHIFT, "right shift"},
    {SDLK_LCTRL, "left ctrl"},
    {SDLK_RCTRL, "right ctrl"},
    {SDLK_LALT, "left alt"},
    {SDLK_RALT, "right alt"},
    {SDLK_F1, "f1"},
    {SDLK_F2, "f2"},
    {SDLK_F3, "f3"},
    {SDLK_F4, "f4"},
    {SDLK_F5, "f5"},
    {SDLK_F6, "f6"},
    {SDLK_F7, "f7"},
    {SDLK_F8, "f8"},
    {SDLK_F9, "f9"},
    {SDLK_F10, "f10"},
    {SDLK_F11, "f11"},
    {SDLK_F12, "f12"},
    {SDLK_MINUS, "-"},
    {SDLK_EQUALS, "="},
    {SDLK_COMMA, ","},
    {SDLK_PERIOD, "."},
    {SDLK_SLASH, "/"},
};

}  // namespace

std::string KeyNameFromSdlKeycode(int sdlKeycode) {
  // SDL's key codes for letters and digits are their lower-case ASCII characters.
  if ((sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) || (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9))
    return std::string(1, static_cast<char>(sdlKeycode));
  // A short linear scan; the first entry with the code wins.
  for (const KeyEntry& entry : kNamedKeys)
    if (entry.code == sdlKeycode) return entry.name;
  return {};
}

}  // namespace gf::engine
