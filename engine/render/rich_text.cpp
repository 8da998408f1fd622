/*
 * Turns tagged label text into runs of one colour and weight. The parser scans once, gathering
 * plain characters until a tag changes the style, with a stack for nested colours and a counter
 * for nested bold. Colour tags get their value from ParseColorValue, and a value it refuses leaves
 * the tag in the text.
 */
#include "engine/render/rich_text.h"

#include <cctype>
#include <utility>

namespace gf::engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // The cast to unsigned char matters: tolower is undefined for negative values other than EOF.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  glm::vec4 color;
};
constexpr float k = 1.f / 255.f;
const NamedColor kNamedColors[] = {
    {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},
    {"blue", {0, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"black", {0, 0, 0, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}},
    {"orange", {1, 165 * k, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"purple", {128 * k, 0, 128 * k, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},
    {"lime", {0, 1, 0, 1}},
    {"gold", {1, 215 * k, 0, 1}},
    {"pink", {1, 192 * k, 203 * k, 1}},
};

}  // namespace

std::optional<glm::vec4> ParseColorValue(std::string_view value) {
  if (!value.empty() && value.front() == '"' && value.size() >= 2 && value.back() == '"')
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value[0] == '#') {
    // These two lengths also guarantee that the loop below reads whole digit pairs.
    if (value.size() != 7 && value.size() != 9) return std::nullopt;
    // Alpha starts at 1 and stays so for six digits: "#ff8000" gives 1, 128/255, 0, 1.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, c = 0; i < value.size(); i += 2, ++c) {
      const int hi = HexDigit(value[i]), lo = HexDigit(value[i + 1]);
      if (hi < 0 || lo < 0) return std::nullopt;
      channels[c] = (hi * 16 + lo) / 255.f;
    }
    return glm::vec4(channels[0], channels[1], channels[2], channels[3]);
  }
  // Names match exactly, so "Red" is refused although hex digits may be in either case.
  for (const NamedColor& named : kNamedColors)
    if (named.name == value) return named.color;
  return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view source, glm::vec4 baseColor, bool baseBold) {
  std::vector<TextRun> runs;
  std::vector<glm::vec4> colorStack{baseColor};
  int boldDepth = 0;
  std::string pending;

  // Closes the gathered text under the current style, so it must run before a tag changes the
  // stack or the depth. Text in the same style as the last run joins it: "a<b></b>c" gives one
  // run, "ac".
  auto flush = [&] {
    if (pending.empty()) return;
    const glm::vec4 color = colorStack.back();
    const bool bold = baseBold || boldDepth > 0;
    if (!runs.empty() && runs.back().color == color && runs.back().bold == bold)
      runs.back().text += pending;
    else
      runs.push_back({std::move(pending), color, bold});
    pending.clear();
  };

  std::size_t i = 0;
  while (i < source.size()) {
    if (source[i] == '<') {
      const std::size_t close = source.find('>', i);
      if (close != std::string_view::npos) {
        const std::string_view tag = source.substr(i + 1, close - i - 1);
        bool understood = true;
        if (tag == "b") {
          flush();
          ++boldDepth;
        } else if (tag == "/b" && boldDepth > 0) {
          flush();
          --boldDepth;
        } else if (tag.starts_with("color=")) {
          if (auto color = ParseColorValue(tag.substr(6))) {
            flush();
            colorStack.push_back(*color);
          } else {
            understood = false;
          }
        } else if (tag == "/color" && colorStack.size() > 1) {
          flush();
          colorStack.pop_back();
        } else {
          understood = false;
        }
        if (understood) {
          i = close + 1;
          continue;
        }
      }
    }
    // Only one character is taken, so a tag may still start inside the rejected text: "<<b>x"
    // gives a plain "<" and then a bold "x".
    pending += source[i++];
  }
  flush();
  return runs;
}

}  // namespace gf::engine
