#pragma once
// Rich labels: <b>…</b>, <color=#rrggbb>, <color=#rrggbbaa> or <color=name> … </color>, nested.
// Anything that is not a well-formed tag is shown as written.
#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gf::engine {

struct TextRun {
  std::string text;  // UTF-8
  glm::vec4 color;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

std::vector<TextRun> ParseRichText(std::string_view source, glm::vec4 baseColor, bool baseBold);
// "#rrggbb", "#rrggbbaa" or a colour name (red, green, blue, white, black, yellow, orange, cyan,
// magenta, purple, grey/gray, lime, gold, pink); nothing when not understood.
std::optional<glm::vec4> ParseColorValue(std::string_view value);

}  // namespace gf::engine
