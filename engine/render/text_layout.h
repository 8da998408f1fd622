#pragma once
// Lays out (rich) text in logical pixels: lines split at '\n' and, when wrapping, at spaces.
#include <glm/vec4.hpp>
#include <string_view>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/screen_rect.h"

namespace gf::engine {

enum class TextAlignX { Left, Center, Right };
enum class TextAlignY { Top, Middle, Bottom };

struct TextStyle {
  float size = 48.f;  // em height in logical pixels
  glm::vec4 color{1.f};
  bool bold = false;
  bool rich = true;  // false: tags are shown as written
  TextAlignX alignX = TextAlignX::Center;
  TextAlignY alignY = TextAlignY::Middle;
  bool wrap = false;        // wrap at spaces to the rect's width
  float lineSpacing = 1.f;  // multiple of the font's line height
};

struct GlyphQuad {
  ScreenRect rect;
  glm::vec2 uvMin, uvMax;  // atlas coordinates, (0,0) top-left
  glm::vec4 color;
  bool bold = false;
};

struct TextLayout {
  std::vector<GlyphQuad> glyphs;
  glm::vec2 size{0.f};  // widest line by the height of all lines
  int lineCount = 0;
};

TextLayout LayoutText(const FontSet& fonts, std::string_view text, const TextStyle& style,
                      const ScreenRect& rect);
// The size the text takes; `wrapWidth` <= 0 means no wrapping.
glm::vec2 MeasureText(const FontSet& fonts, std::string_view text, const TextStyle& style,
                      float wrapWidth = 0.f);

// Decodes UTF-8; malformed bytes decode as U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace gf::engine
