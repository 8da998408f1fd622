/*
 * Accepts a key name if it is one character from a to z or 0 to 9 or stands in a fixed table, and
 * builds the text for messages from the same table.
 */
#include "engine/input/key_names.h"

#include <array>

namespace gf::engine {
namespace {

// Named keys the window maps (engine/app/sdl_input_map.cpp); a test keeps the two lists together.
constexpr std::array<std::string_view, 33> kNamedKeys = {
    "space", "escape",     "return",      "tab",       "backspace",  "delete",   "up",        "down", "left",
    "right", "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt", "f1",   "f2",
    "f3",    "f4",         "f5",          "f6",        "f7",         "f8",       "f9",        "f10",  "f11",
    "f12",   "-",          "=",           ",",         ".",          "/"};

}  // namespace

bool IsKnownKeyName(std::string_view name) {
  // Upper case letters fail both here and in the table; signs such as "-" pass through the table.
  if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
    return true;
  for (std::string_view known : kNamedKeys)
    if (known == name) return true;
  return false;
}

// Two-word names such as "left shift" pass IsKnownKeyName but are left out of this text.
std::string KnownKeyNamesText() {
  std::string text = "a..z, 0..9";
  for (std::string_view known : kNamedKeys) {
    if (known.find(' ') != std::string_view::npos) continue;  // one word per script argument
    text += ", ";
    text += known;
  }
  return text;
}

}  // namespace gf::engine
