#pragma once
// A TrueType face baked into an atlas (white, coverage in alpha) for UI text. Covers printable
// ASCII and Latin-1; other characters draw as '?'.
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/render_handles.h"
#include "engine/render/render_result.h"

namespace gf::engine {

struct Glyph {
  // Quad corners relative to the pen on the baseline, in bake pixels, y up.
  glm::vec2 quadMin{0.f}, quadMax{0.f};
  glm::vec2 uvMin{0.f}, uvMax{0.f};  // atlas coordinates, (0,0) top-left
  float advance = 0.f;
};

class Font {
 public:
  // Bakes at `bakePixelSize` (the em height in atlas pixels); text scales from there.
  static RenderResult<Font> Load(const std::string& path, float bakePixelSize = 64.f);

  const Glyph& GlyphFor(char32_t codepoint) const;
  float Kerning(char32_t left, char32_t right) const;  // bake pixels
  float BakeSize() const { return bakeSize_; }
  float Ascent() const { return ascent_; }    // bake pixels above the baseline
  float Descent() const { return descent_; }  // bake pixels below the baseline (positive)
  float LineHeight() const { return ascent_ + descent_ + lineGap_; }
  const Bitmap& Atlas() const { return atlas_; }
  // Set once the atlas is on a renderer (Renderer::CreateTexture).
  TextureHandle texture;

 private:
  float bakeSize_ = 0.f, ascent_ = 0.f, descent_ = 0.f, lineGap_ = 0.f;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::unordered_map<std::uint64_t, float> kerning_;
  Bitmap atlas_;
};

// The regular and bold faces the UI draws with.
struct FontSet {
  Font regular;
  Font bold;
  const Font& Face(bool isBold) const { return isBold ? bold : regular; }
};

// Searches the usual font folders for `fileName` ("DejaVuSans.ttf"); the error lists where it looked.
RenderResult<std::string> FindFontFile(const std::string& fileName);
// DejaVu Sans and DejaVu Sans Bold (package fonts-dejavu-core).
RenderResult<FontSet> LoadDefaultFonts(float bakePixelSize = 64.f);

}  // namespace gf::engine
