/*
 * Places text as glyph quads inside a rectangle. LayoutText flattens the styled runs into one list
 * of characters, breaks that list into lines held as index ranges, then walks each line from its
 * aligned start. Measuring and placing both step by Advance, so a line's width agrees with where
 * its glyphs land. MeasureText runs the same layout and keeps only the size.
 */
#include "engine/render/text_layout.h"

#include <algorithm>

#include "engine/render/rich_text.h"

namespace gf::engine {

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits tell how many bytes follow; -1 marks a byte that cannot start a
    // sequence.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // For a multi-byte lead this catches a sequence cut off by the end of the text, before the
    // loop below reads past it.
    if (extra < 0 || i + extra >= text.size() + (extra == 0 ? 1 : 0)) {
      out += U'\uFFFD';
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9 it leaves 3, and the loop makes (3 <<
    // 6) | 0x29 = 0xE9.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (next & 0x3F);
    }
    out += ok ? cp : U'\uFFFD';
    // After a bad sequence only the lead byte is skipped, so C3 41 gives U+FFFD and then "A".
    i += ok ? extra + 1 : 1;
  }
  return out;
}

namespace {

struct Char {
  char32_t codepoint;
  glm::vec4 color;
  bool bold;
};

struct Line {
  std::size_t begin = 0, end = 0;  // into the char list, end exclusive
  float width = 0.f;
};

// The regular face sets the scale for bold text too: size 48 with a bake size of 64 gives 0.75.
float Scale(const FontSet& fonts, const TextStyle& style) {
  return style.size / fonts.regular.BakeSize();
}

std::vector<Char> ToChars(std::string_view text, const TextStyle& style) {
  std::vector<Char> chars;
  const std::vector<TextRun> runs = style.rich
                                        ? ParseRichText(text, style.color, style.bold)
                                        : std::vector<TextRun>{{std::string(text), style.color, style.bold}};
  for (const TextRun& run : runs)
    for (char32_t cp : DecodeUtf8(run.text)) chars.push_back({cp, run.color, run.bold});
  return chars;
}

// Kerning is added only between neighbours of the same weight, as a pair is looked up within a
// single face.
float Advance(const FontSet& fonts, const std::vector<Char>& chars, std::size_t i, float scale) {
  const Font& face = fonts.Face(chars[i].bold);
  float a = face.GlyphFor(chars[i].codepoint).advance;
  if (i + 1 < chars.size() && chars[i + 1].bold == chars[i].bold)
    a += face.Kerning(chars[i].codepoint, chars[i + 1].codepoint);
  return a * scale;
}

float Width(const FontSet& fonts, const std::vector<Char>& chars, std::size_t begin, std::size_t end,
            float scale) {
  float w = 0.f;
  for (std::size_t i = begin; i < end; ++i) w += Advance(fonts, chars, i, scale);
  return w;
}

std::vector<Line> BreakLines(const FontSet& fonts, const std::vector<Char>& chars, float scale,
                             float wrapWidth) {
  std::vector<Line> lines;
  std::size_t start = 0;
  // Running to i == size treats the end of the text as a line break, so there is at least one
  // line: empty text gives one empty line, and "a\n" gives two.
  for (std::size_t i = 0; i <= chars.size(); ++i) {
    if (i < chars.size() && chars[i].codepoint != U'\n') continue;
    // A hard line [start, i); wrap it greedily at spaces.
    std::size_t lineStart = start;
    while (wrapWidth > 0.f && Width(fonts, chars, lineStart, i, scale) > wrapWidth) {
      // Break at the last space that keeps the line within the width; a first word wider than
      // the width overflows and breaks at the space after it.
      std::size_t breakAt = std::string::npos;
      float w = 0.f;
      for (std::size_t k = lineStart; k < i; ++k) {
        // A space at the very start is no break point, as breaking there would give an empty line.
        if (chars[k].codepoint == U' ' && k > lineStart) {
          // Later fitting spaces replace earlier ones. With 10 per character and a width of 50,
          // "aa bb cc" passes the space at 2 (w = 20), then the one at 5 (w = 50), and breaks at
          // 5.
          if (w <= wrapWidth || breakAt == std::string::npos) breakAt = k;
          if (w > wrapWidth) break;
        }
        w += Advance(fonts, chars, k, scale);
      }
      if (breakAt == std::string::npos) break;  // one long word: let it overflow
      lines.push_back({lineStart, breakAt, Width(fonts, chars, lineStart, breakAt, scale)});
      // The space broken at belongs to neither line.
      lineStart = breakAt + 1;
    }
    lines.push_back({lineStart, i, Width(fonts, chars, lineStart, i, scale)});
    start = i + 1;
  }
  return lines;
}

}  // namespace

TextLayout LayoutText(const FontSet& fonts, std::string_view text, const TextStyle& style,
                      const ScreenRect& rect) {
  TextLayout layout;
  const float scale = Scale(fonts, style);
  const std::vector<Char> chars = ToChars(text, style);
  const std::vector<Line> lines = BreakLines(fonts, chars, scale, style.wrap ? rect.Size().x : 0.f);
  const float lineHeight = fonts.regular.LineHeight() * scale * style.lineSpacing;
  const float ascent = fonts.regular.Ascent() * scale, descent = fonts.regular.Descent() * scale;
  // Line spacing counts only between baselines. With line height 60, ascent 40 and descent 12,
  // three lines take 120 + 52 = 172.
  const float blockHeight = lineHeight * (lines.size() - 1) + ascent + descent;

  float top = rect.max.y;
  if (style.alignY == TextAlignY::Middle)
    top = rect.Center().y + blockHeight * 0.5f;
  else if (style.alignY == TextAlignY::Bottom)
    top = rect.min.y + blockHeight;

  layout.lineCount = static_cast<int>(lines.size());
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    layout.size.x = std::max(layout.size.x, line.width);
    float x = rect.min.x;
    if (style.alignX == TextAlignX::Center)
      x = rect.Center().x - line.width * 0.5f;
    else if (style.alignX == TextAlignX::Right)
      x = rect.max.x - line.width;
    // y points up, so each further line sits lower by one line height.
    const float baseline = top - ascent - lineHeight * li;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const Glyph& g = fonts.Face(chars[i].bold).GlyphFor(chars[i].codepoint);
      // Spaces and glyphs without area get no quad, but x still moves on past them.
      if (g.quadMax.x > g.quadMin.x && chars[i].codepoint != U' ')
        layout.glyphs.push_back({{{x + g.quadMin.x * scale, baseline + g.quadMin.y * scale},
                                  {x + g.quadMax.x * scale, baseline + g.quadMax.y * scale}},
                                 g.uvMin,
                                 g.uvMax,
                                 chars[i].color,
                                 chars[i].bold});
      x += Advance(fonts, chars, i, scale);
    }
  }
  layout.size.y = lines.empty() ? 0.f : blockHeight;
  return layout;
}

// The rectangle's zero height does no harm: height only shifts the glyphs, and the size comes from
// the line widths and the block height.
glm::vec2 MeasureText(const FontSet& fonts, std::string_view text, const TextStyle& style, float wrapWidth) {
  TextStyle measured = style;
  measured.wrap = wrapWidth > 0.f;
  return LayoutText(fonts, text, measured, ScreenRect{{0.f, 0.f}, {std::max(wrapWidth, 0.f), 0.f}}).size;
}

}  // namespace gf::engine
