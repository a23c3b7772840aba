// Text layout as tables: splitting at CR and LF, wrapping, widths and heights of the fixed-metric
// test font, loaded from a data file in both record layouts.
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/text/text_draw.h"
#include "runner/draw/text/text_lines.h"
#include "runner/draw/text/text_state.h"
#include "tests/draw/font_test_game.h"

#include <string>

namespace {

struct MeasureCase {
    const char* text;
    int32_t wrap;
    int32_t width;
    int32_t height;
};

class TextLayoutTest : public FontGameTest {
  protected:
    // Font 0 is the test font, font 1 the same font scaled by its record.
    void SetUp() override {
        FontGameTest::SetUp();
        datafile::DataFileWriter writer;
        TestFont_AddWithPage(writer, TestFont_Record("fnt_test"));
        TestFont_AddWithPage(writer, TestFont_Scaled("fnt_scaled"));
        FontGame_Load(writer);
        GR_Text_SetFont(0);
    }
};

TEST_F(TextLayoutTest, WidthsAndHeightsOfSplitAndWrappedText) {
    const MeasureCase cases[] = {
        {"", -1, 0, 0},
        {"abc", -1, 18, 12},
        {"a\r\nb", -1, 6, 24}, // CR LF ends one line
        {"a\n\rb", -1, 6, 24}, // so does LF CR
        {"a\n\nb", -1, 6, 36}, // LF LF makes an empty line
        {"a\r\rb", -1, 6, 36},
        {"a\n\r\nb", -1, 6, 36},   // LF CR, then LF
        {"a\r\n\r\nb", -1, 6, 36}, // two CR LF pairs: one empty line
        {"a\n", -1, 6, 12},        // no empty line after a final line end
        {"a\n\n", -1, 6, 24},
        {"Wa", -1, 16, 12},      // kerning does not count in widths
        {"a%", -1, 13, 12},      // a missing character measures as U+25AF
        {"abc abc", 20, 18, 24}, // the break falls on the space
        {"abc abc", 100, 40, 12},
        {"abcdefgh", 20, 48, 12},    // a word wider than the width is not broken
        {"ab abcdefgh", 20, 48, 24}, // the line is cut back to the last space
        {"abc   def", 30, 18, 24},   // trailing spaces are cut off
        {"abc\nab abc", 20, 18, 36}, // line ends still split wrapped text
        {"a\r\nb", 100, 6, 24},      // and a CR LF pair is still one line end
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" wrap " + std::to_string(c.wrap));
        EXPECT_EQ(GR_Text_Width(c.text, c.wrap), c.width);
        EXPECT_EQ(GR_Text_Height(c.text, -1, c.wrap), c.height);
    }
    EXPECT_EQ(console.text, "");
}

TEST_F(TextLayoutTest, SeparationReplacesTheLineStepButNotTheFirstLine) {
    EXPECT_EQ(GR_Text_Height("a\nb\nc", 10, -1), 12 + 2 * 10);
    EXPECT_EQ(GR_Text_Height("a", 10, -1), 12);
    EXPECT_EQ(GR_Text_Height("a\nb", -5, -1), 24);
}

TEST_F(TextLayoutTest, SplitLinesHoldTheirText) {
    TextLines lines;
    GR_Text_SplitLines(Font_Get(0), "ab abc\tde\r\nx", 20, &lines);
    std::vector<std::u32string> texts;
    for (const uint32_t* line : lines.lines)
        texts.emplace_back(reinterpret_cast<const char32_t*>(line));
    EXPECT_EQ(texts, (std::vector<std::u32string>{U"ab", U"abc", U"de", U"x"}));
}

// A first character wider than the width is reported once, and the text ends there: the lines
// before it are kept.
TEST_F(TextLayoutTest, ACharacterWiderThanTheWidthIsReportedOnceAndEndsTheText) {
    EXPECT_EQ(GR_Text_Width("W", 5), 0);
    EXPECT_EQ(console.text, "string \"W\" with width 5 - unable to fit\ncallstack - \n");
    console.text.clear();
    EXPECT_EQ(GR_Text_Height("ab W ab W", -1, 8), 12);
    EXPECT_EQ(console.text, "string \"ab W ab W\" with width 8 - unable to fit\ncallstack - \n");
}

TEST_F(TextLayoutTest, LineWidthsTruncateAfterEachScaledStep) {
    GR_Text_SetFont(1);
    CFontLF* font = Font_Get(1);
    EXPECT_EQ(GR_Text_Width("abc", -1), 27);
    EXPECT_EQ(GR_Text_Width("ai", -1), 13); // int(9 + 4.5)
    EXPECT_EQ(GR_Text_Height("a\nb", -1, -1), 48);
    const std::u32string line = U"abc";
    EXPECT_EQ(font->TextWidth(reinterpret_cast<const uint32_t*>(line.c_str()), 2), 31);
    EXPECT_FLOAT_EQ(font->TextWidthCount(reinterpret_cast<const uint32_t*>(line.c_str()), 2, 0.5f),
                    18.5f);
}

TEST(TextLines, WhitespaceIsTheListedSet) {
    for (uint32_t c : {0x0u, 0x9u, 0xDu, 0x20u, 0x85u, 0x1680u, 0x180Eu, 0x2000u, 0x2006u, 0x2008u,
                       0x200Du, 0x2028u, 0x2029u, 0x205Fu, 0x3000u})
        EXPECT_TRUE(IsWhitespaceChar(c)) << std::hex << c;
    for (uint32_t c : {0x8u, 0xEu, 0x21u, 0xA0u, 0x2007u, 0x200Eu, 0x202Fu, 0xFEFFu})
        EXPECT_FALSE(IsWhitespaceChar(c)) << std::hex << c;
}

} // namespace
