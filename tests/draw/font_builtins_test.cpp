// The font and text built-ins through the built-in registry, on a game loaded from a data file:
// font_add and its getters, font_get_info, font_cache_glyph, the SDF and effect switches, and
// string_width and string_height.
#include "runner/core/objects/script_object.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/lib/variables/variable_target.h"
#include "tests/draw/font_test_game.h"
#include "tests/lib/lib_test_util.h"

namespace {

class FontBuiltinsTest : public LibTest {
  protected:
    void SetUp() override {
        LibTest::SetUp();
        Function_FreeAll(); // the load registers every built-in, as the runner's does
        TextureLoadManager_Create();
        g_TextureLoadManager->async = 0;
        datafile::DataFileWriter writer;
        TestFont_AddWithPage(writer, TestFont_Record("fnt_test"));
        // Three frames 10 x 12 whose content spans 2..7, 0..10 and 3..5.
        datafile::SpriteRecord sprite;
        sprite.name = "spr_letters";
        sprite.width = 10;
        sprite.height = 12;
        for (const auto& [left, width] : {std::pair{2, 5}, std::pair{0, 10}, std::pair{3, 2}}) {
            datafile::PageEntryRecord entry;
            entry.width = entry.targetWidth = int16_t(width);
            entry.height = entry.targetHeight = entry.frameHeight = 12;
            entry.xOffset = int16_t(left);
            entry.frameWidth = 10;
            sprite.frames.push_back(int32_t(writer.AddPageEntry(entry)));
        }
        writer.AddSprite(sprite);
        AddToGame(writer);
        FontGame_Load(writer);
    }
    // Further assets of the test's game.
    virtual void AddToGame(datafile::DataFileWriter&) {}
    void TearDown() override {
        FontGame_Unload();
        delete g_TextureLoadManager;
        g_TextureLoadManager = nullptr;
        LibTest::TearDown();
    }
    // A member of a struct value, shown.
    std::string Member(const RValue* value, const char* name) {
        if (value->Kind() != VALUE_OBJECT) return "no struct";
        const RValue* member = MemberValue(value, name);
        return member && member->Kind() != VALUE_UNSET ? Show(member) : "absent";
    }
    // The error the last calls raised, thrown or shown; both start afresh.
    std::string Err() {
        std::string shown = TakeError();
        std::string text = thrownError.empty() ? shown : thrownError;
        thrownError.clear();
        return text;
    }
    // Looked up as `variable_struct_get` does: names such as `x` have their built-in's id.
    const RValue* MemberValue(const RValue* value, const char* name) {
        const int32_t id = VariableName_Find(name);
        return id < 0 ? nullptr : value->pObj->FindOwnVar(id);
    }
};

TEST_F(FontBuiltinsTest, FontsAddedFromFilesAreNamedAndQueried) {
    EXPECT_EQ(Number("font_add_get_enable_aa"), 1);
    const RValue* font = Call("font_add", "DejaVuSans.ttf", 16, 1, 0, 40, 300);
    ASSERT_EQ(font->Kind(), VALUE_REF);
    EXPECT_EQ(Text("font_get_name", 1), "'__newfont1'");
    EXPECT_EQ(Text("font_get_fontname", 1), "'DejaVuSans.ttf'");
    EXPECT_EQ(Number("font_get_size", 1), 16);
    EXPECT_EQ(Number("font_get_bold", 1), 1);
    EXPECT_EQ(Number("font_get_italic", 1), 0);
    EXPECT_EQ(Number("font_get_first", 1), 40);
    EXPECT_EQ(Number("font_get_last", 1), 255);
    EXPECT_EQ(Number("font_exists", 1), 1);
    EXPECT_EQ(Number("font_delete", 1), 1);
    EXPECT_EQ(Number("font_exists", 1), 0);
    EXPECT_EQ(Text("font_get_name", 1), "'<undefined>'");
    EXPECT_EQ(Number("font_get_first", 1), -1);
    EXPECT_EQ(Number("font_delete", 1), 0);
    EXPECT_EQ(Err(), "Trying to delete non-existing font.");
    // A missing file: the -1 reference and no new slot.
    const RValue* missing = Call("font_add", "NoSuchFont.ttf", 12, 0, 0, 32, 127);
    EXPECT_EQ(int32_t(missing->v64 & 0xFFFFFFFF), -1);
    EXPECT_EQ(Font_Count(), 2);
}

TEST_F(FontBuiltinsTest, FontInfoDescribesTheFontAndItsGlyphs) {
    const RValue* info = Call("font_get_info", 0);
    EXPECT_EQ(Member(info, "name"), "'Test Face'");
    EXPECT_EQ(Member(info, "size"), "10");
    EXPECT_EQ(Member(info, "spriteIndex"), "-1");
    EXPECT_EQ(Member(info, "freetype"), "false");
    EXPECT_EQ(Member(info, "sdfEnabled"), "false");
    const RValue* effects = MemberValue(info, "effectParams");
    EXPECT_EQ(Member(effects, "coreColour"), "4294967295");
    EXPECT_EQ(Member(effects, "dropShadowColour"), "4278190080");
    EXPECT_EQ(Member(effects, "glowEnd"), "32");
    const RValue* glyphs = MemberValue(info, "glyphs");
    const RValue* a = MemberValue(glyphs, "a");
    EXPECT_EQ(Member(a, "char"), "97");
    EXPECT_EQ(Member(a, "x"), "33"); // the third cell of the page
    EXPECT_EQ(Member(a, "w"), "5");
    EXPECT_EQ(Member(a, "shift"), "6");
    EXPECT_EQ(Member(a, "kerning"), "[87, -2, 105, 1]");
    EXPECT_EQ(Member(MemberValue(glyphs, "b"), "kerning"), "absent");
    EXPECT_EQ(Member(MemberValue(glyphs, "\u25AF"), "char"), "9647");
    EXPECT_EQ(Text("font_get_uvs", 0, 0), "[0, 0, 1, 1]");
    Call("font_add", "DejaVuSans.ttf", 12, 0, 0, 32, 127);
    Call("font_delete", 1);
    EXPECT_NE(Call("font_get_info", 1)->Kind(), VALUE_OBJECT); // an empty slot: no struct
    EXPECT_EQ(Err(), "");
}

TEST_F(FontBuiltinsTest, CachingAGlyphPlacesItOnTheCacheTexture) {
    const RValue* cached = Call("font_cache_glyph", 0, int('b'));
    EXPECT_EQ(Member(cached, "x"), "49");
    EXPECT_EQ(Member(cached, "y"), "1");
    Call("font_add", "DejaVuSans.ttf", 12, 0, 0, 32, 127);
    const RValue* fresh = Call("font_cache_glyph", 1, int('Q'));
    EXPECT_NE(Member(fresh, "x"), "-1");
    EXPECT_EQ(Member(Call("font_get_info", 1), "freetype"), "true");
    Call("font_delete", 1);
    Call("font_cache_glyph", 1, int('Q'));
    EXPECT_EQ(Err(), "trying to get texture from non-existing font");
}

TEST_F(FontBuiltinsTest, SdfSwitchesHoldOnlyForFreeTypeFonts) {
    Call("font_enable_sdf", 0, 1);
    EXPECT_EQ(Err(), "font_enable_sdf() - SDF rendering mode can only be dynamically "
                     "enabled\\disabled for freetype fonts added using font_add()");
    Call("font_add", "DejaVuSans.ttf", 12, 0, 0, 32, 127);
    CFontLF* font = Font_Get(1);
    font->GetGlyph('A', true);
    Call("font_enable_sdf", 1, 1);
    EXPECT_EQ(Number("font_get_sdf_enabled", 1), 1);
    EXPECT_EQ(font->GetGlyph('A', false)->x, -1); // the cache was emptied
    font->GetGlyph('A', true);
    Call("font_enable_sdf", 1, 1); // already on: the cache stays
    EXPECT_NE(font->GetGlyph('A', false)->x, -1);
    const double spread = Number("font_get_sdf_spread", 1);
    for (int bad : {1, 33}) {
        console.text.clear();
        Call("font_sdf_spread", 1, bad);
        EXPECT_EQ(console.text, "font_sdf_spread() - specified spread value " +
                                    std::to_string(bad) +
                                    " out of range (must be between 2 and 32)\n");
        EXPECT_EQ(Number("font_get_sdf_spread", 1), spread);
    }
    Call("font_sdf_spread", 1, 12);
    EXPECT_EQ(Number("font_get_sdf_spread", 1), 12);
    EXPECT_EQ(font->GetGlyph('A', false)->x, -1);
    EXPECT_EQ(Err(), "");
    Call("font_delete", 1);
    Call("font_get_sdf_spread", 1);
    EXPECT_EQ(Err(), "font_get_sdf_spread() - font not found");
}

TEST_F(FontBuiltinsTest, EffectSettingsAreReadMemberByMemberAndLimited) {
    TV settings(VALUE_UNDEFINED, 0);
    VVObjectBase* s = Struct_CreateValue(&settings.v);
    Struct_InitObject(&settings.v);
    s->AddBool("glowEnable", 1, 0);
    s->AddReal("thickness", 100, 0);
    s->AddReal("glowAlpha", -1, 0);
    s->AddReal("dropShadowOffsetX", 500, 0);
    s->AddReal("outlineColor", 0x00FF00, 0);
    Call("font_enable_effects", 0, 1, settings);
    const FontEffectParams& p = Font_Get(0)->effects;
    EXPECT_TRUE(p.enabled);
    EXPECT_TRUE(p.glowEnabled);
    EXPECT_EQ(p.thickness, 32);
    EXPECT_EQ(p.glowAlpha, 0);
    EXPECT_EQ(p.dropShadowOffsetX, 500);
    EXPECT_EQ(p.outlineColour, 0x00FF00u);
    EXPECT_EQ(p.glowEnd, 32); // untouched
    EXPECT_FALSE(p.outlineEnabled);
    Call("font_enable_effects", 9, 1);
    EXPECT_EQ(Err(), "font_enable_effects() - font not found");
}

TEST_F(FontBuiltinsTest, StringMeasuresUseTheDrawFont) {
    Call("draw_set_font", 0);
    EXPECT_EQ(Number("string_width", "abc"), 18);
    EXPECT_EQ(Number("string_height", "a\r\nb"), 24);
    EXPECT_EQ(Number("string_height", ""), 0);
    EXPECT_EQ(Number("string_width_ext", "abcdefgh", 0, 20), 48);
    EXPECT_EQ(Number("string_height_ext", "abc abc", 10, 20.5), 22); // 20.5 rounds to 21
    Call("draw_set_halign", 7);
    EXPECT_EQ(Number("draw_get_halign"), 0);
    Call("draw_set_valign", 2);
    EXPECT_EQ(Number("draw_get_valign"), 2);
    Call("draw_set_valign", 0);
}

// A game whose font 1 is the test font scaled 1.5 wide and 2 high by its record.
class ScaledFontBuiltinsTest : public FontBuiltinsTest {
  protected:
    void AddToGame(datafile::DataFileWriter& writer) override {
        TestFont_AddWithPage(writer, TestFont_Scaled("fnt_scaled"));
    }
};

// Widths truncate after every scaled advance; heights scale with the line height and reach past
// 32 bits with a separation near the limit.
TEST_F(ScaledFontBuiltinsTest, MeasuresOfTheDrawFontFollowItsScale) {
    Call("draw_set_font", 1);
    EXPECT_EQ(Number("string_width", "abc"), 27);
    EXPECT_EQ(Number("string_width", "ai"), 13); // int(9 + 4.5)
    EXPECT_EQ(Number("string_height", "a\nb"), 48);
    EXPECT_EQ(Number("string_height_ext", "a\nb\nc\nd\ne", 1073741824, -1), 24 + 4 * 1073741824.0);
    Call("draw_set_font", 0);
    EXPECT_EQ(Number("string_width", "ai"), 9);
}

TEST_F(FontBuiltinsTest, SpriteFontsMeasureTheirFramesAndGainASpace) {
    struct Case {
        const char* name;
        bool ext;
        const char* characters; // the map of the _ext form
        int proportional, separation;
        const char* text;
        double width;
    };
    const Case cases[] = {
        // A, B, C from frames of advance 5, 10, 2 plus 1; the space is the widest, 11.
        {"proportional", false, nullptr, 1, 1, "A B", 6 + 11 + 11},
        {"proportional C", false, nullptr, 1, 1, "CC", 3 + 3},
        // Every glyph as wide as the sprite.
        {"fixed", false, nullptr, 0, 1, "A C", 11 + 11 + 11},
        // A space of the map keeps its own frame (10 wide).
        {"map with space", true, "x y", 1, 0, "x y", 5 + 10 + 2},
        // A map longer than the frames: only the first three characters.
        {"long map", true, "abcd", 1, 0, "d a", 0 + 10 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RValue* font =
            c.ext ? Call("font_add_sprite_ext", 0, c.characters, c.proportional, c.separation)
                  : Call("font_add_sprite", 0, 65, c.proportional, c.separation);
        ASSERT_EQ(font->Kind(), VALUE_REF);
        const int32_t index = int32_t(font->v64 & 0xFFFFFFFF);
        ASSERT_GT(index, 0);
        EXPECT_EQ(Text("font_get_fontname", index), "'spr_letters'");
        Call("draw_set_font", index);
        EXPECT_EQ(Number("string_width", c.text), c.width);
        EXPECT_EQ(Number("string_height", "a\na"), 24);
        EXPECT_EQ(Member(Call("font_get_info", index), "spriteIndex"), "0");
    }
    EXPECT_EQ(Number("font_get_first", 1), 32); // the added space is the lowest character
    EXPECT_EQ(Number("font_get_last", 1), 36);
    Call("font_add_sprite", 5, 65, 1, 1);
    EXPECT_EQ(Err(), "Trying to create font from non-existing sprite.");
    EXPECT_EQ(Number("font_replace_sprite", 1, 7, 65, 0, 0), 0);
    EXPECT_EQ(Err(), "Trying to replace font from non-existing sprite.");
    EXPECT_EQ(Number("font_replace_sprite", 1, 0, 65, 0, 0), 1);
    Call("draw_set_font", 1);
    EXPECT_EQ(Number("string_width", "AB"), 20);
}

} // namespace
