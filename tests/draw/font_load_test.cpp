// The FONT chunk through the writer and the loader: both record layouts, empty slots, names,
// glyph and kerning look-ups, and records that run past the file.
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/run/loader/load_error.h"
#include "tests/draw/font_test_game.h"
#include "tests/support/game_load.h"

#include <cstring>

namespace {

// Builds small data files in memory with the writer, runs them through the loader and compares the
// font table with what was stored. Tests of good files load through FontGame_Load and then ask the
// table and the font's getters. Tests of damaged files build the bytes, find the font record with
// FirstFontRecord, overwrite a field in place and expect the load to throw CLoadError. The fixture
// adds nothing to FontGameTest, whose TearDown unloads what a test left loaded.
class FontLoadTest : public FontGameTest {};

// The file offset of the first font record.
uint32_t FirstFontRecord(const std::vector<uint8_t>& file) {
    // Chunks follow an 8-byte file header and start with a four-byte tag and a four-byte size, so
    // the next one lies 8 + size further on. The loop condition keeps both words inside the file.
    for (size_t at = 8; at + 8 <= file.size();) {
        uint32_t size;
        std::memcpy(&size, &file[at + 4], 4);
        if (std::memcmp(&file[at], "FONT", 4) == 0) {
            // The payload's first word is skipped; the second, at + 12, holds the record's offset
            // from the start of the file.
            uint32_t record;
            std::memcpy(&record, &file[at + 12], 4);
            return record;
        }
        at += 8 + size;
    }
    // Offset 0 lies in the file header, so it can stand for "no FONT chunk"; the caller asserts on
    // it.
    return 0;
}

TEST_F(FontLoadTest, RecordsOfVersion17KeepEveryField) {
    datafile::DataFileWriter writer;
    datafile::FontRecord record = TestFont_Record("fnt_main");
    record.size = -14.5f;
    record.bold = true;
    record.range = 32 | (1u << 16) | (3u << 24);
    record.last = 300;
    record.scaleX = 2;
    record.scaleY = 3;
    record.ascenderOffset = 2;
    record.ascender = 9;
    record.sdfSpread = 6;
    // The empty font takes slot 0, so the named fonts get 1 and 2. It counts in Font_Count but is
    // left out of Font_GetIds.
    writer.AddEmptyFont();
    TestFont_AddWithPage(writer, record);
    // TestFont_AddWithPage took its own copy, so these edits leave fnt_main alone and this record
    // still has no page entry.
    record.name = "fnt_tall";
    record.lineHeight = 0;
    writer.AddFont(record);
    FontGame_Load(writer);

    ASSERT_EQ(Font_Count(), 3);
    EXPECT_FALSE(Font_Exists(0));
    EXPECT_STREQ(Font_GetName(0), "<undefined>");
    EXPECT_STREQ(Font_GetName(1), "fnt_main");
    EXPECT_EQ(Font_FindByName("fnt_tall"), 2);
    EXPECT_EQ(Font_FindByName("fnt_mai"), -1);
    const CFontLF* font = Font_Get(1);
    EXPECT_STREQ(font->GetName(), "Test Face");
    EXPECT_FLOAT_EQ(font->GetSize(), 14.5f);
    EXPECT_TRUE(font->IsBold());
    EXPECT_FALSE(font->IsItalic());
    EXPECT_EQ(font->GetFirst(), 32u);
    EXPECT_EQ(font->GetLast(), 300);
    EXPECT_EQ(font->antialias, 2);
    EXPECT_EQ(font->ascenderOffset, 2);
    EXPECT_EQ(font->ascender, 9);
    EXPECT_TRUE(font->IsSDF());
    EXPECT_EQ(font->GetSDFSpread(), 6);
    EXPECT_EQ(font->LineHeight(), 36);        // 12 × scale 3
    EXPECT_EQ(Font_Get(2)->LineHeight(), 30); // the tallest glyph, 10 × 3
    EXPECT_FALSE(font->IsFreeType());
    EXPECT_NE(font->pageEntry, nullptr);
    std::vector<int32_t> ids;
    Font_GetIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
}

TEST_F(FontLoadTest, LegacyRecordsHaveAnIntegerSizeAndNoAscenderOrSpread) {
    datafile::DataFileWriter writer;
    writer.Header().bytecodeVersion = 16;
    datafile::FontRecord record = TestFont_Record("fnt_old");
    record.size = 11;
    // Neither this spread nor the line height of 12 from TestFont_Record is expected back: IsSDF
    // is false and LineHeight gives 10.
    record.sdfSpread = 6;
    writer.AddFont(record);
    FontGame_Load(writer);

    CFontLF* font = Font_Get(0);
    ASSERT_NE(font, nullptr);
    EXPECT_FLOAT_EQ(font->GetSize(), 11);
    EXPECT_FALSE(font->IsSDF());
    EXPECT_EQ(font->ascenderOffset, 0);
    EXPECT_EQ(font->LineHeight(), 10); // always the tallest glyph
    // Space, 'W', 26 small letters and U+25AF make 29.
    EXPECT_EQ(font->glyphCount, 29);
    EXPECT_EQ(font->GetCharShift('W'), 10);
}

TEST_F(FontLoadTest, GlyphsFallBackToTheRectangleCharacterAndKerningFollowsThePairs) {
    LoadTestFont();
    CFontLF* font = Font_Get(0);
    EXPECT_EQ(font->GetGlyph('b', false)->ch, 'b');
    EXPECT_EQ(font->GetGlyph(0x4E2D, false)->ch, 0x25AF);
    EXPECT_EQ(font->GetGlyph(0x1F600, false)->ch, 0x25AF); // beyond 16 bits
    EXPECT_EQ(font->GetCharShift('%'), 7);
    const FontGlyph* a = font->GetGlyph('a', false);
    // Pairs are stored with the right-hand glyph and looked up by the character before it, so "Wa"
    // is found on 'a'.
    ASSERT_NE(font->GetKerning('W', a), nullptr);
    EXPECT_EQ(font->GetKerning('W', a)->amount, -2);
    EXPECT_EQ(font->GetKerning('i', a)->amount, 1);
    EXPECT_EQ(font->GetKerning('b', a), nullptr);
    EXPECT_EQ(font->GetKerning('W', font->GetGlyph('b', false)), nullptr);
}

TEST_F(FontLoadTest, AFontWithoutTheRectangleCharacterHasNoGlyphForMissingOnes) {
    datafile::DataFileWriter writer;
    datafile::FontRecord record = TestFont_Record("fnt_plain");
    // Takes off U+25AF, which TestFont_Record adds last.
    record.glyphs.pop_back();
    writer.AddFont(record);
    FontGame_Load(writer);
    EXPECT_EQ(Font_Get(0)->GetGlyph('%', true), nullptr);
    EXPECT_EQ(Font_Get(0)->GetCharShift('%'), 0);
}

TEST_F(FontLoadTest, RecordsThatRunPastTheFileEndTheLoadWithAMessage) {
    datafile::DataFileWriter writer;
    writer.AddFont(TestFont_Record("fnt_cut"));
    const std::vector<uint8_t> good = writer.Build();
    const uint32_t record = FirstFontRecord(good);
    ASSERT_NE(record, 0u);
    struct Damage {
        uint32_t at;
        uint32_t value;
        const char* message;
    };
    // In order: a glyph count far beyond the file, the first glyph's offset, a page entry that
    // starts inside the file but has only four bytes left, and a face name starting 10 bytes past
    // the end.
    const Damage damages[] = {
        {record + 56, 0x10000000, "a font's glyph table"},
        {record + 60, 0xFFFFFFF0, "a font glyph"},
        {record + 28, uint32_t(good.size() - 4), "a texture-page entry"},
        {record + 4, uint32_t(good.size() + 10), "a font's face name"},
    };
    for (const Damage& d : damages) {
        // A fresh copy for each case, so that one damage cannot hide another.
        std::vector<uint8_t> file = good;
        std::memcpy(&file[d.at], &d.value, 4);
        try {
            TestGame_Load(file, nullptr);
            ADD_FAILURE() << d.message << ": the load went on";
        } catch (const CLoadError& error) {
            EXPECT_NE(std::string(error.what()).find(std::string("Chunk FONT: ") + d.message),
                      std::string::npos)
                << error.what();
        }
        FontGame_Unload();
    }
}

TEST_F(FontLoadTest, KerningPairsPastTheFileEndTheLoad) {
    datafile::DataFileWriter writer;
    datafile::FontRecord record = TestFont_Record("fnt_pairs");
    record.glyphs.resize(3); // ' ', 'W', 'a': the last glyph ends the file's font data
    writer.AddFont(record);
    std::vector<uint8_t> file = writer.Build();
    const uint32_t font = FirstFontRecord(file);
    uint32_t glyph;
    // The glyph offsets start at + 60, four bytes apart, so + 8 picks the third, 'a'.
    std::memcpy(&glyph, &file[font + 60 + 8], 4);
    const uint16_t pairs = 0xFFFF;
    // Seven 16-bit fields come before the pair count, hence + 14. A count of 65535 reaches far
    // past the end.
    std::memcpy(&file[glyph + 14], &pairs, 2);
    EXPECT_THROW(TestGame_Load(file, nullptr), CLoadError);
}

} // namespace
