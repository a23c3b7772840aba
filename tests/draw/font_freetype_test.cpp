// FreeType fonts from Debian's DejaVu files: glyph records and kerning pairs compared with an
// independent reading through freetype-py, the font file search, and FreeType's refusals.
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_freetype.h"
#include "runner/draw/fonts/font_table.h"
#include "tests/draw/font_test_game.h"
#include "tests/support/python_run.h"

#include "runner/data/files/game_paths.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The full path is for the Python script alone; the runner is given the bare file name and has to
// find the same file itself.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Adds fonts from files on top of a loaded game. The game's own font takes slot 0, so the first
// font a test adds gets index 1 and the name "__newfont1".
class FontFreeTypeTest : public FontGameTest {
  protected:
    void SetUp() override {
        FontGameTest::SetUp();
        LoadTestFont();
    }
};

TEST_F(FontFreeTypeTest, GlyphRecordsAndKerningMatchAnIndependentReading) {
    // 0x3A9 and 0x25AF lie beyond the requested range of 32 to 255, the others within it.
    const std::vector<uint32_t> codes = {' ', 'A', 'J', 'g', 'W', '.', 0xE9, 0x3A9, 0x25AF};
    std::vector<std::string> args = {kDejaVu, "16", "32", "255"}; // the runner keeps last at 255
    for (uint32_t c : codes)
        args.push_back(std::to_string(c));
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/font_metrics_reference.py", args, &output, &error))
        << error;

    // Asks for 300 while the script was told 255: the two agree only because the runner lowers the
    // last character.
    const int32_t index = Font_AddFile("DejaVuSans.ttf", 16, false, false, 32, 300);
    ASSERT_EQ(index, 1) << console.text;
    CFontLF* font = Font_Get(index);
    EXPECT_TRUE(font->IsFreeType());
    EXPECT_STREQ(Font_GetName(index), "__newfont1");
    EXPECT_STREQ(font->GetName(), "DejaVuSans.ttf");
    EXPECT_EQ(font->GetLast(), 255); // kept to 255
    EXPECT_EQ(font->antialias, 3);

    std::istringstream lines(output);
    std::string kind;
    int32_t kerned = 0;
    // Each record starts with a word that tells which fields follow. A branch has to read all of
    // its fields before it leaves, or the next word would be taken from the middle of a record.
    while (lines >> kind) {
        if (kind == "line") {
            int32_t height;
            lines >> height;
            EXPECT_EQ(font->LineHeight(), height);
        } else if (kind == "count") {
            int32_t count;
            lines >> count;
            EXPECT_EQ(font->glyphCount, count);
        } else if (kind == "glyph") {
            uint32_t code;
            int32_t width, height, shift, offset;
            lines >> code >> width >> height >> shift >> offset;
            SCOPED_TRACE("character " + std::to_string(code));
            // FindGlyph gives a position in the glyph array, negative when the character has no
            // record.
            const int32_t j = font->FindGlyph(code);
            ASSERT_GE(j, 0);
            const FontGlyph* glyph = font->glyphs[j];
            if (code == ' ') continue; // the extra space record may be the one found
            EXPECT_EQ(glyph->width, width);
            EXPECT_EQ(glyph->height, height);
            EXPECT_EQ(glyph->shift, shift);
            EXPECT_EQ(glyph->offset, offset);
            // Metrics are known from loading, but a glyph has no place on the cache texture until
            // it is cached, which -1 marks.
            EXPECT_EQ(glyph->x, -1);
            EXPECT_EQ(glyph->y, -1);
        } else if (kind == "kern") {
            uint32_t code, other;
            int32_t amount;
            lines >> code >> other >> amount;
            // Pairs are kept with the second character and looked up by the one before it. Passing
            // false fetches the glyph without caching it.
            const FontKerning* pair = font->GetKerning(other, font->GetGlyph(code, false));
            ASSERT_NE(pair, nullptr) << code << " after " << other;
            EXPECT_EQ(pair->amount, amount) << code << " after " << other;
            ++kerned;
        }
    }
    // Guards against passing with no pair compared, should the script print none.
    EXPECT_GT(kerned, 0);
    // Characters beyond the kerning range keep no pairs.
    EXPECT_EQ(font->GetGlyph(0x3A9, false)->kerningCount, 0);
}

TEST_F(FontFreeTypeTest, FontFilesAreFoundByBareNameAndOtherNamesAreRefused) {
    struct Case {
        const char* name;
        bool found;
    };
    // Names with a folder in them are refused even where the file exists, as the full path to
    // DejaVuSans.ttf shows.
    const Case cases[] = {
        {"DejaVuSansMono.ttf", true},
        {"DejaVuSansMono", true}, // ".ttf" appended
        {"NoSuchFont.ttf", false},
        {"../dejavu/DejaVuSans.ttf", false},
        {"dejavu/DejaVuSans.ttf", false},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // Otherwise the message of an earlier refusal could satisfy the search below.
        console.text.clear();
        const int32_t index = Font_AddFile(c.name, 12, false, false, 32, 127);
        EXPECT_EQ(index >= 0, c.found) << c.name;
        if (!c.found) {
            const std::string line = std::string("FreeType :: unable to find font file ") + c.name;
            EXPECT_NE(console.text.find(line), std::string::npos) << console.text;
        }
    }
}

TEST_F(FontFreeTypeTest, AFileFreeTypeRefusesLeavesNoFont) {
    // The process id keeps test runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("font_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // font is opened.
    std::ofstream(folder / "broken.ttf") << "this is no font";
    // Makes the folder the game's own, so the bare name is found there and the failure comes from
    // FreeType, not from the file search. The data file itself is never created.
    Runner_SetGameFile((folder / "data.win").c_str());
    const int32_t count = Font_Count();
    EXPECT_EQ(Font_AddFile("broken.ttf", 12, false, false, 32, 127), -1);
    // A refused file must not leave an empty slot behind.
    EXPECT_EQ(Font_Count(), count);
    // rfind from position 0 matches only at the start, so this must be the first console output;
    // the error number after it is left open.
    EXPECT_EQ(console.text.rfind("FreeType :: error = ", 0), 0u) << console.text;
    EXPECT_NE(console.text.find(":: Unable to open font file broken.ttf\n"), std::string::npos)
        << console.text;
    // The game path outlives the test, so it is cleared before its folder goes.
    Runner_SetGameFile("");
    std::filesystem::remove_all(folder);
}

} // namespace
