// Text items laid out as tables: paragraphs, wrapping into whole words, spacing, alignment and
// justification, with the fixed-metric test font of a data file.
#include "runner/draw/text/text_element.h"
#include "runner/draw/text/text_state.h"
#include "tests/draw/font_test_game.h"

#include <string>

namespace {

// Checks how GR_Text_LayoutTextElement breaks a text into lines and places them in a frame. The
// fixture loads the test font and then selects font 0; the layout call takes no font argument, so
// that selection decides the metrics behind the expected numbers. The test walks a table in which
// an entry holds the call's arguments, the expected totals and one ExpectedLine per line of
// output.
class TextElementTest : public FontGameTest {
  protected:
    void SetUp() override {
        FontGameTest::SetUp();
        LoadTestFont();
        GR_Text_SetFont(0);
    }
};

struct ExpectedLine {
    std::u32string text;
    // Wrapped lines shift within the frame: "ab cd", 28 wide and right-aligned in 30, starts at 2.
    // Unwrapped lines shift against the widest line, so "ab" above "abc" starts at 18 - 12 = 6
    // although the frame is 100 wide. Justifying spreads 30 - 28 = 2 over the single space.
    float x, y, extra, width;
    // With wrapping, each paragraph has its own last line; without it, only the final line of the
    // whole text counts as last.
    bool last;
};

struct ElementCase {
    const char* name;
    const char* text;
    float frameWidth, frameHeight;
    int32_t alignment;
    bool wrap;
    // Wrapped paragraphs step by line height, ls and ps: 12 + 1 + 5 = 18, so an empty paragraph
    // yields no line yet pushes "cd" down to 36. Unwrapped lines ignore ps: 12 + 2 = 14.
    float cs, ls, ps;
    float height, widest;
    std::vector<ExpectedLine> lines;
};

TEST_F(TextElementTest, LinesAndPlacesFollowWrapSpacingAndAlignment) {
    const ElementCase cases[] = {
        {"no wrap",
         "ab\ncd",
         100,
         50,
         0,
         false,
         0,
         2,
         3,
         26,
         12,
         {{U"ab", 0, 0, 0, 12, false}, {U"cd", 0, 14, 0, 12, true}}},
        {"no wrap CR LF, right",
         "ab\r\nabc",
         100,
         50,
         2,
         false,
         0,
         0,
         0,
         24,
         18,
         {{U"ab", 6, 0, 0, 12, false}, {U"abc", 0, 12, 0, 18, true}}},
        {"wrap, justify",
         "ab cd ef",
         30,
         50,
         3,
         true,
         0,
         0,
         0,
         24,
         28,
         {{U"ab cd", 0, 0, 2, 28, false}, {U"ef", 0, 12, 0, 12, true}}},
        {"wrap, right",
         "ab cd ef",
         30,
         50,
         2,
         true,
         0,
         0,
         0,
         24,
         28,
         {{U"ab cd", 2, 0, 0, 28, false}, {U"ef", 18, 12, 0, 12, true}}},
        {"wrap, centre and middle",
         "ab cd ef",
         30,
         50,
         0x101,
         true,
         0,
         0,
         0,
         24,
         28,
         {{U"ab cd", 1, 13, 0, 28, false}, {U"ef", 9, 25, 0, 12, true}}},
        {"wrap, bottom", "ab", 30, 50, 0x200, true, 0, 0, 0, 12, 12, {{U"ab", 0, 38, 0, 12, true}}},
        {"empty paragraph",
         "ab\n\ncd",
         100,
         50,
         0,
         true,
         0,
         1,
         5,
         48,
         12,
         {{U"ab", 0, 0, 0, 12, true}, {U"cd", 0, 36, 0, 12, true}}},
        {"spaces reduced",
         "  ab   cd ",
         100,
         50,
         0,
         true,
         0,
         0,
         0,
         12,
         28,
         {{U"ab cd", 0, 0, 0, 28, true}}},
        {"wide word alone",
         "abcdefgh ab",
         20,
         50,
         0,
         true,
         0,
         0,
         0,
         24,
         48,
         {{U"abcdefgh", 0, 0, 0, 48, false}, {U"ab", 0, 12, 0, 12, true}}},
        // Character spacing joins the space width and every character of a word.
        {"character spacing",
         "ab cd",
         100,
         50,
         0,
         true,
         1,
         0,
         0,
         12,
         32,
         {{U"ab cd", 0, 0, 0, 32, true}}},
    };
    for (const ElementCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextElementLayout layout;
        GR_Text_LayoutTextElement(c.text, c.frameWidth, c.frameHeight, c.alignment, c.wrap, c.cs,
                                  c.ls, c.ps, &layout);
        EXPECT_FLOAT_EQ(layout.height, c.height);
        EXPECT_FLOAT_EQ(layout.widest, c.widest);
        // The loop below indexes both lists, so a differing count has to stop the test here.
        ASSERT_EQ(layout.lines.size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const TextElementLine& got = layout.lines[i];
            const ExpectedLine& want = c.lines[i];
            SCOPED_TRACE("line " + std::to_string(i));
            // The string constructor reads up to a zero character, so every laid-out line must be
            // zero-terminated.
            EXPECT_EQ(std::u32string(reinterpret_cast<const char32_t*>(got.text)), want.text);
            EXPECT_FLOAT_EQ(got.xOffset, want.x);
            EXPECT_FLOAT_EQ(got.y, want.y);
            EXPECT_FLOAT_EQ(got.extraPerSpace, want.extra);
            EXPECT_FLOAT_EQ(got.width, want.width);
            EXPECT_EQ(got.lastOfParagraph, want.last);
        }
    }
}

} // namespace
