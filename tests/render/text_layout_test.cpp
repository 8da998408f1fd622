/*
 * Checks how text becomes measured sizes and placed glyph quads, and how fonts are found and
 * loaded. The layout tests share one font set, built before the first of them and only read by
 * them, so they can run in any order. Expected positions come from measured widths or loose bounds
 * rather than exact glyph metrics. The font file test stands apart from that set and works on the
 * error text of failed loads.
 */
#include "engine/render/text_layout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/render/font.h"

namespace gf::engine {
namespace {

// Baking both faces takes a moment, so the suite shares one set.
class TextLayoutTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto loaded = LoadDefaultFonts();
    ASSERT_TRUE(loaded) << loaded.error();
    fonts_ = new FontSet(std::move(loaded.value()));
  }
  static void TearDownTestSuite() {
    delete fonts_;
    fonts_ = nullptr;
  }
  static FontSet* fonts_;
};
FontSet* TextLayoutTest::fonts_ = nullptr;

TEST_F(TextLayoutTest, MeasureScalesWithSizeAndBoldIsWider) {
  const glm::vec2 small = MeasureText(*fonts_, "NEXT LEVEL", {.size = 20.f});
  const glm::vec2 large = MeasureText(*fonts_, "NEXT LEVEL", {.size = 40.f});
  EXPECT_GT(small.x, 50.f);
  EXPECT_NEAR(large.x, 2.f * small.x, 0.5f);
  EXPECT_NEAR(large.y, 2.f * small.y, 0.5f);
  EXPECT_GT(MeasureText(*fonts_, "NEXT LEVEL", {.size = 40.f, .bold = true}).x, large.x);
  // Tags take no room; a bold tag widens what it wraps.
  EXPECT_FLOAT_EQ(MeasureText(*fonts_, "<color=red>3</color>/7", {}).x, MeasureText(*fonts_, "3/7", {}).x);
  EXPECT_GT(MeasureText(*fonts_, "<b>3/7</b>", {}).x, MeasureText(*fonts_, "3/7", {}).x);
  // With rich off the tags are plain text, so ten characters are measured instead of three bold
  // ones.
  EXPECT_GT(MeasureText(*fonts_, "<b>3/7</b>", {.rich = false}).x, MeasureText(*fonts_, "<b>3/7</b>", {}).x);
}

TEST_F(TextLayoutTest, AlignmentPlacesTheLineInTheRect) {
  // The rect is 800 wide and 200 high, so its centre is (500, 200). Y grows upward: top-aligned
  // text sits near 300 and bottom-aligned text near 100.
  const ScreenRect rect{{100.f, 100.f}, {900.f, 300.f}};
  const float width = MeasureText(*fonts_, "LEVEL 1", {.size = 60.f}).x;
  struct Case {
    TextAlignX x;
    float expectedLeft;
  } cases[] = {
      {TextAlignX::Left, 100.f}, {TextAlignX::Center, 500.f - width / 2}, {TextAlignX::Right, 900.f - width}};
  for (const Case& c : cases) {
    const TextLayout layout = LayoutText(*fonts_, "LEVEL 1", {.size = 60.f, .alignX = c.x}, rect);
    ASSERT_FALSE(layout.glyphs.empty());
    // The first glyph's ink starts a little right of the pen.
    EXPECT_NEAR(layout.glyphs.front().rect.min.x, c.expectedLeft, 8.f) << static_cast<int>(c.x);
  }
  const auto top = LayoutText(*fonts_, "A", {.size = 60.f, .alignY = TextAlignY::Top}, rect);
  const auto middle = LayoutText(*fonts_, "A", {.size = 60.f, .alignY = TextAlignY::Middle}, rect);
  const auto bottom = LayoutText(*fonts_, "A", {.size = 60.f, .alignY = TextAlignY::Bottom}, rect);
  EXPECT_LE(top.glyphs[0].rect.max.y, 300.f);
  EXPECT_GT(top.glyphs[0].rect.max.y, 260.f);
  EXPECT_GE(bottom.glyphs[0].rect.min.y, 100.f);
  EXPECT_LT(bottom.glyphs[0].rect.min.y, 140.f);
  const float middleCenter = (middle.glyphs[0].rect.min.y + middle.glyphs[0].rect.max.y) / 2;
  // The tolerance is wide because the ink of a capital need not be centred in the height of its
  // line.
  EXPECT_NEAR(middleCenter, 200.f, 12.f);
}

TEST_F(TextLayoutTest, LinesBreakAtNewlinesAndWrapAtSpaces) {
  const ScreenRect narrow{{0.f, 0.f}, {260.f, 400.f}};
  const TextStyle style{.size = 40.f, .alignX = TextAlignX::Left, .alignY = TextAlignY::Top};
  // The empty line between the two newlines counts too: one, two, blank, four.
  EXPECT_EQ(LayoutText(*fonts_, "one\ntwo\n\nfour", style, narrow).lineCount, 4);
  TextStyle wrapping = style;
  wrapping.wrap = true;
  const TextLayout wrapped = LayoutText(*fonts_, "tap the screen to shoot the tower", wrapping, narrow);
  EXPECT_GE(wrapped.lineCount, 3);
  EXPECT_LE(wrapped.size.x, 260.f);
  // Ink may stick out slightly past the measured width, hence 2 units of slack over the rect's
  // 260.
  for (const GlyphQuad& g : wrapped.glyphs) EXPECT_LE(g.rect.max.x, 262.f);
  // A word wider than the rect overflows on its own line instead of looping or vanishing.
  const TextLayout longWord = LayoutText(*fonts_, "supercalifragilistic ok", wrapping, {{0, 0}, {60, 400}});
  // The break at the space still happens, which leaves the long word on one line and "ok" on the
  // next.
  EXPECT_EQ(longWord.lineCount, 2);
  EXPECT_EQ(LayoutText(*fonts_, "", style, narrow).glyphs.size(), 0u);
}

TEST_F(TextLayoutTest, ColoursAndBoldReachTheGlyphs) {
  const TextLayout layout =
      LayoutText(*fonts_, "a<color=#ff0000><b>b</b></color>c", {}, {{0, 0}, {500, 100}});
  ASSERT_EQ(layout.glyphs.size(), 3u);
  EXPECT_FALSE(layout.glyphs[0].bold);
  EXPECT_TRUE(layout.glyphs[1].bold);
  EXPECT_EQ(layout.glyphs[1].color, glm::vec4(1, 0, 0, 1));
  // The closing tag brings back the style's own colour, white by default.
  EXPECT_EQ(layout.glyphs[2].color, glm::vec4(1.f));
}

TEST_F(TextLayoutTest, UnknownCharactersDrawAsQuestionMarks) {
  const auto odd =
      LayoutText(*fonts_, "\xE2\x98\x83", {}, {{0, 0}, {500, 100}});  // a snowman, not in the atlas
  const auto question = LayoutText(*fonts_, "?", {}, {{0, 0}, {500, 100}});
  ASSERT_EQ(odd.glyphs.size(), 1u);
  // Equal atlas corners show that the fallback is the question mark's own glyph. The three bytes
  // form one character, so they give one quad and not three.
  EXPECT_EQ(odd.glyphs[0].uvMin, question.glyphs[0].uvMin);
  EXPECT_EQ(DecodeUtf8("\xC3\xA9"), U"\u00e9");
  // A lead byte with nothing after it yields one replacement character.
  EXPECT_EQ(DecodeUtf8("a\xC3"), U"a\uFFFD");
  // The literal is split because b is a hex digit and would otherwise join the \xFF escape.
  // Decoding must resume at the very next byte, so the b survives.
  EXPECT_EQ(DecodeUtf8("\xFF"
                       "b"),
            U"\uFFFDb");
}

TEST(FontFileTest, MissingFontIsAClearError) {
  auto path = FindFontFile("NoSuchFont-Bold.ttf");
  ASSERT_FALSE(path);
  EXPECT_NE(path.error().find("text: font NoSuchFont-Bold.ttf not found"), std::string::npos) << path.error();
  EXPECT_NE(path.error().find("/usr/share/fonts/truetype/dejavu"), std::string::npos) << path.error();
  auto notAFont = Font::Load(GF_RENDER_TEST_DATA "/bad_index.gfmesh");
  ASSERT_FALSE(notAFont);
  EXPECT_NE(notAFont.error().find("is not a TrueType font"), std::string::npos) << notAFont.error();

  // A font cut short (an interrupted copy) must be refused, not read past its end.
  auto real = FindFontFile("DejaVuSans.ttf");
  ASSERT_TRUE(real) << real.error();
  std::ifstream in(real.value(), std::ios::binary);
  // The first 4096 bytes keep the font's header and table directory, so the load gets beyond the
  // file type check and meets tables whose offsets lie outside the shortened file.
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  const std::string cutPath = testing::TempDir() + "cut_font.ttf";
  // The unnamed stream closes at the end of this statement, so the bytes are on disk before Load
  // opens the path.
  std::ofstream(cutPath, std::ios::binary) << head;
  auto cut = Font::Load(cutPath);
  ASSERT_FALSE(cut);
  EXPECT_NE(cut.error().find("past the end of the file"), std::string::npos) << cut.error();
}

}  // namespace
}  // namespace gf::engine
