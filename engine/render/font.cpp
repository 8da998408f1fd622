/*
 * Bakes a TrueType file into one atlas picture with glyph boxes, advances and kerning, and finds
 * the font files to bake. Load checks the file's table directory before stb_truetype reads it,
 * packs the characters, then copies all it needs into the Font, so the file's bytes can go when it
 * returns. Text code then asks for a glyph or a pair's kerning by codepoint. Failures come back as
 * a RenderResult with a message.
 */
#include "engine/render/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace gf::engine {
namespace {

// Codepoints 127 to 159, between the two ranges, are control codes and get no glyph.
constexpr int kFirstAscii = 32, kLastAscii = 126, kFirstLatin1 = 160, kLastLatin1 = 255;

RenderResult<Font> FailFont(std::string error) {
  return RenderResult<Font>::Fail(std::move(error));
}

// The left character fills the high 32 bits, so order matters: 'A' then 'V' gives
// 0x0000004100000056, and 'V' then 'A' gives another key.
std::uint64_t PairKey(char32_t a, char32_t b) {
  return (static_cast<std::uint64_t>(a) << 32) | b;
}

// Font files store numbers with the high byte first: 00 01 00 00 reads as 0x00010000. The caller
// must make sure four bytes exist from `at`.
std::uint32_t ReadU32(const std::vector<unsigned char>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) |
         b[at + 3];
}

// stb_truetype trusts the file's table directory and reads wherever it points, so a file that is
// not a font (or is cut short) would crash it. Check the directory first; empty string when sound.
std::string CheckTableDirectory(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 12) return "is too short to be a font";
  const std::uint32_t tag = ReadU32(bytes, 0);
  if (tag != 0x00010000u && tag != 0x74727565u /* true */ && tag != 0x4F54544Fu /* OTTO */)
    return "is not a TrueType font";
  const std::size_t tableCount = (std::size_t(bytes[4]) << 8) | bytes[5];
  // The header takes 12 bytes and each table entry 16, so ten tables need at least 172 bytes.
  // Passing this check keeps the entry reads in the loop inside the buffer.
  if (12 + 16 * tableCount > bytes.size()) return "is not a TrueType font (its table directory is cut short)";
  int required = 0;
  for (std::size_t i = 0; i < tableCount; ++i) {
    const std::size_t entry = 12 + 16 * i;
    // Held in 64 bits so the sum below cannot wrap: 0xFFFFFFF0 + 0x20 would come to 0x10 in 32
    // bits and pass the size check.
    const std::uint64_t offset = ReadU32(bytes, entry + 8), length = ReadU32(bytes, entry + 12);
    if (offset + length > bytes.size())
      return "is not a TrueType font (a table lies past the end of the file)";
    const std::uint32_t name = ReadU32(bytes, entry);
    for (std::uint32_t wanted :
         {0x636D6170u /* cmap */, 0x68656164u /* head */, 0x68686561u /* hhea */, 0x686D7478u /* hmtx */})
      if (name == wanted) ++required;
  }
  if (required < 4) return "is not a TrueType font (cmap, head, hhea or hmtx is missing)";
  return {};
}

}  // namespace

RenderResult<Font> Font::Load(const std::string& path, float bakePixelSize) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return FailFont("text: cannot open font " + path);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (std::string problem = CheckTableDirectory(bytes); !problem.empty())
    return FailFont("text: " + path + " " + problem);
  // info keeps pointing into bytes, which must stay unchanged until the last stb call, the kerning
  // lookup.
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, bytes.data(), 0)) return FailFont("text: " + path + " is not a TrueType font");

  Font font;
  font.bakeSize_ = bakePixelSize;
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, bakePixelSize);
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  font.ascent_ = ascent * scale;
  // Font units put the descent below the baseline as a negative number; flipping the sign stores
  // it as a distance.
  font.descent_ = -descent * scale;
  font.lineGap_ = lineGap * scale;

  // Grow the atlas until both ranges fit.
  std::vector<unsigned char> coverage;
  stbtt_packedchar ascii[kLastAscii - kFirstAscii + 1], latin1[kLastLatin1 - kFirstLatin1 + 1];
  int width = 1024, height = 512;
  // The heights tried are 512, 1024, 2048 and 4096; the next doubling, 8192, ends in the error.
  // Each try starts again from cleared coverage.
  for (;; height *= 2) {
    if (height > 4096) return FailFont("text: " + path + " does not fit a 1024x4096 atlas at this size");
    coverage.assign(static_cast<std::size_t>(width) * height, 0);
    stbtt_pack_context pack;
    // The 0 means rows have no gap between them; the 2 leaves empty pixels between glyphs so
    // filtered sampling does not pick up a neighbour.
    if (!stbtt_PackBegin(&pack, coverage.data(), width, height, 0, 2, nullptr))
      return FailFont("text: cannot start packing " + path);
    stbtt_pack_range ranges[2] = {};
    // STBTT_POINT_SIZE makes stb map the em square to this size, matching the scale used above for
    // the metrics. A plain number would mean ascent-to-descent height, and glyphs and metrics
    // would disagree.
    ranges[0].font_size = STBTT_POINT_SIZE(bakePixelSize);
    ranges[0].first_unicode_codepoint_in_range = kFirstAscii;
    ranges[0].num_chars = kLastAscii - kFirstAscii + 1;
    ranges[0].chardata_for_range = ascii;
    ranges[1] = ranges[0];
    ranges[1].first_unicode_codepoint_in_range = kFirstLatin1;
    ranges[1].num_chars = kLastLatin1 - kFirstLatin1 + 1;
    ranges[1].chardata_for_range = latin1;
    const int packed = stbtt_PackFontRanges(&pack, bytes.data(), 0, ranges, 2);
    stbtt_PackEnd(&pack);
    if (packed) break;
  }

  auto addRange = [&](const stbtt_packedchar* chars, int first, int count) {
    for (int i = 0; i < count; ++i) {
      const stbtt_packedchar& c = chars[i];
      Glyph g;
      // stb measures y downwards from the baseline, the quad upwards, so top and bottom swap: yoff
      // -12 and yoff2 3 give a quad from -3 to 12.
      g.quadMin = {c.xoff, -c.yoff2};
      g.quadMax = {c.xoff2, -c.yoff};
      g.uvMin = {c.x0 / static_cast<float>(width), c.y0 / static_cast<float>(height)};
      g.uvMax = {c.x1 / static_cast<float>(width), c.y1 / static_cast<float>(height)};
      g.advance = c.xadvance;
      font.glyphs_[static_cast<char32_t>(first + i)] = g;
    }
  };
  addRange(ascii, kFirstAscii, kLastAscii - kFirstAscii + 1);
  addRange(latin1, kFirstLatin1, kLastLatin1 - kFirstLatin1 + 1);

  // Kerning covers ASCII pairs only, 95 * 95 = 9025 lookups. Pairs with no adjustment are left
  // out, and Kerning returns 0 for them.
  for (int a = kFirstAscii; a <= kLastAscii; ++a)
    for (int b = kFirstAscii; b <= kLastAscii; ++b)
      if (int kern = stbtt_GetCodepointKernAdvance(&info, a, b); kern != 0)
        font.kerning_[PairKey(a, b)] = kern * scale;

  // Every pixel is white and the coverage goes into alpha, so glyph edges fade without darkening.
  font.atlas_ = Bitmap::Filled(width, height, {255, 255, 255, 0});
  for (std::size_t i = 0; i < coverage.size(); ++i) font.atlas_.pixels[i * 4 + 3] = coverage[i];
  return RenderResult<Font>::Ok(std::move(font));
}

const Glyph& Font::GlyphFor(char32_t codepoint) const {
  if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
  // '?' lies in the ASCII range that Load bakes, so it can stand in for characters outside both
  // ranges.
  return glyphs_.at(U'?');
}

float Font::Kerning(char32_t left, char32_t right) const {
  auto it = kerning_.find(PairKey(left, right));
  return it == kerning_.end() ? 0.f : it->second;
}

RenderResult<std::string> FindFontFile(const std::string& fileName) {
  std::vector<std::string> folders;
  // The folder from the environment comes first, so it wins over a system copy of the same file.
  if (const char* custom = std::getenv("GF_FONT_DIR")) folders.emplace_back(custom);
  folders.insert(folders.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                 "/usr/share/fonts/TTF", "/usr/local/share/fonts"});
  std::string looked;
  for (const std::string& folder : folders) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / fileName;
    std::error_code ec;
    // With the error code, a folder that cannot be read counts as not found instead of throwing.
    if (std::filesystem::is_regular_file(candidate, ec))
      return RenderResult<std::string>::Ok(candidate.string());
    looked += (looked.empty() ? "" : ", ") + folder;
  }
  std::string error = "text: font " + fileName + " not found (looked in " + looked +
                      "; install fonts-dejavu-core or set GF_FONT_DIR)";
  return RenderResult<std::string>::Fail(std::move(error));
}

RenderResult<FontSet> LoadDefaultFonts(float bakePixelSize) {
  auto regularPath = FindFontFile("DejaVuSans.ttf");
  if (!regularPath) return RenderResult<FontSet>::Fail(regularPath.error());
  // Both files are located before either is baked, so a missing bold font fails before any atlas
  // work.
  auto boldPath = FindFontFile("DejaVuSans-Bold.ttf");
  if (!boldPath) return RenderResult<FontSet>::Fail(boldPath.error());
  auto regular = Font::Load(regularPath.value(), bakePixelSize);
  if (!regular) return RenderResult<FontSet>::Fail(regular.error());
  auto bold = Font::Load(boldPath.value(), bakePixelSize);
  if (!bold) return RenderResult<FontSet>::Fail(bold.error());
  return RenderResult<FontSet>::Ok(FontSet{std::move(regular.value()), std::move(bold.value())});
}

}  // namespace gf::engine
