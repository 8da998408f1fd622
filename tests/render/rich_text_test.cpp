/*
 * Parses marked-up strings with ParseRichText and compares the resulting runs, each a piece of
 * text with one colour and one weight. A table of sources drives the parameterised test, covering
 * nested tags, tags left open and malformed tags kept as text. The remaining tests check the base
 * style passed by the caller and the colour values that ParseColorValue accepts.
 */
#include "engine/render/rich_text.h"

#include <gtest/gtest.h>

namespace gf::engine {
namespace {

const glm::vec4 kWhite{1.f}, kRed{1, 0, 0, 1};

// The source is parsed with white, not bold, as the base style, so expected runs outside any tag
// are white and regular.
struct RichCase {
  const char* source;
  std::vector<TextRun> expected;
};

class RichTextTest : public testing::TestWithParam<RichCase> {};

TEST_P(RichTextTest, ParsesIntoRuns) {
  const auto runs = ParseRichText(GetParam().source, kWhite, false);
  // Stops on a differing count, as the loop below indexes both lists by the same number.
  ASSERT_EQ(runs.size(), GetParam().expected.size()) << GetParam().source;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i].text, GetParam().expected[i].text) << GetParam().source << " run " << i;
    EXPECT_EQ(runs[i].bold, GetParam().expected[i].bold) << GetParam().source << " run " << i;
    // Colours are compared with a tolerance because they come from bytes: an alpha of 80 in hex is
    // 128 / 255, about 0.502.
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(runs[i].color[c], GetParam().expected[i].color[c], 1e-3f)
          << GetParam().source << " run " << i;
  }
}

// An empty source gives no runs rather than one empty run. Closing tags with nothing open stay as
// text, whereas a tag left open holds to the end of the string.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTest,
    testing::Values(RichCase{"LEVEL 3", {{"LEVEL 3", kWhite, false}}}, RichCase{"", {}},
                    RichCase{"a <b>bold</b> word",
                             {{"a ", kWhite, false}, {"bold", kWhite, true}, {" word", kWhite, false}}},
                    RichCase{"<color=#ff0000>3</color>/7", {{"3", kRed, false}, {"/7", kWhite, false}}},
                    RichCase{"<color=red>x</color>", {{"x", kRed, false}}},
                    RichCase{"<color=#00ff0080>half</color>", {{"half", {0, 1, 0, 128 / 255.f}, false}}},
                    // Nesting: the inner colour ends and the outer one returns; bold spans both.
                    RichCase{"<b><color=red>a<color=#0000ff>b</color>c</color></b>",
                             {{"a", kRed, true}, {"b", {0, 0, 1, 1}, true}, {"c", kRed, true}}},
                    // What is not a well-formed tag is shown as written.
                    RichCase{"5 < 7 and <i>x</i>", {{"5 < 7 and <i>x</i>", kWhite, false}}},
                    RichCase{"<color=#ff00>x", {{"<color=#ff00>x", kWhite, false}}},
                    RichCase{"<color=#gg0000>x", {{"<color=#gg0000>x", kWhite, false}}},
                    RichCase{"<color=chartreuse>x", {{"<color=chartreuse>x", kWhite, false}}},
                    RichCase{"end</b></color>", {{"end</b></color>", kWhite, false}}},
                    RichCase{"<color=red>open to the end", {{"open to the end", kRed, false}}},
                    RichCase{"<b>unclosed <", {{"unclosed <", kWhite, true}}}));

// With no tags at all, the one run must take both its colour and its weight from the arguments.
TEST(RichTextTest, BaseStyleApplies) {
  const auto runs = ParseRichText("plain", kRed, true);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].bold);
  EXPECT_EQ(runs[0].color, kRed);
}

// Hex digits may be in either case and a value may stand in quotes. The three-digit short form is
// refused, as is an empty value.
TEST(RichTextTest, ColorValues) {
  EXPECT_EQ(ParseColorValue("#FFffFF"), glm::vec4(1.f));
  EXPECT_EQ(ParseColorValue("\"white\""), glm::vec4(1.f));
  EXPECT_FALSE(ParseColorValue("#fff"));
  EXPECT_FALSE(ParseColorValue(""));
}

}  // namespace
}  // namespace gf::engine
