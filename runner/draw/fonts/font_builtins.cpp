// The font built-ins of the graphic group: glyph caching and information, texture queries, and
// the SDF and effect switches.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/array_result.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/objects/held_value.h"
#include "runner/core/errors/error.h"
#include "runner/core/objects/object_base.h"
#include "runner/core/objects/script_object.h"
#include "runner/core/system/console.h"
#include "runner/core/text/utf8.h"
#include "runner/core/values/rvalue.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_effect_params.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/text/text_builtins.h"
#include "runner/gfx/pages/texture_page_entry.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/lib/assets/asset_names.h"

namespace {

// Reports font data to scripts as structs, arrays and texture pointers, and switches SDF rendering
// and effects on the live font object. Handlers find their font through FontArg, or through
// TextureFont where a missing font should raise the texture error; font_enable_effects looks it up
// by plain index instead. Glyph positions are moved by the font's place on its texture page before
// a script sees them. FontBuiltins_AddRows registers the handlers listed in kRows.
constexpr uint32_t kFontTag = REF_TAG_ASSET | ASSET_FONT;
// Both limits are inclusive: font_sdf_spread takes 2 and 32 and refuses 1 and 33.
constexpr int32_t kMinSpread = 2;
constexpr int32_t kMaxSpread = 32;

// The font of a handle argument in range (the handle error otherwise); null for an empty slot.
CFontLF* FontArg(RValue* args) {
    return Font_Get(Arg_GetHandle(args, 0, kFontTag, Font_Count(), nullptr, false, false));
}

// The error is raised here, so the three callers just return on null and leave result unwritten.
CFontLF* TextureFont(RValue* args) {
    CFontLF* font = FontArg(args);
    if (!font) Error_Report("trying to get texture from non-existing font");
    return font;
}

// Glyph coordinates count from the corner of the font's own image, so the entry's place is added
// to get page coordinates: an entry at x 512 puts a glyph at x 10 on page x 522. Without an entry
// the glyph coordinates are used as they are.
int32_t PageX(const CFontLF* font) {
    return font->pageEntry ? font->pageEntry->x : 0;
}

int32_t PageY(const CFontLF* font) {
    return font->pageEntry ? font->pageEntry->y : 0;
}

void font_cache_glyph(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CFontLF* font = TextureFont(args);
    if (!font) return;
    const FontGlyph* glyph = font->GetGlyph(uint32_t(Arg_GetInt32(args, 1)), true);
    // A character the font cannot supply leaves result unwritten, as the struct is created after
    // this test.
    if (!glyph) return;
    VVObjectBase* s = Struct_CreateValue(result);
    Struct_InitObject(result);
    s->AddReal("x", glyph->x + PageX(font), 0);
    s->AddReal("y", glyph->y + PageY(font), 0);
}

// One glyph's member of font_get_info's "glyphs".
void GlyphStruct(const CFontLF* font, const FontGlyph* glyph, RValue* out) {
    VVObjectBase* s = Struct_CreateValue(out);
    Struct_InitObject(out);
    // A sprite font's glyph ends with this one member, so scripts cannot count on x, y, w or h
    // being there.
    if (font->IsSpriteFont()) {
        s->AddInt("char", glyph->width, 0);
        return;
    }
    s->AddInt("char", glyph->ch, 0);
    s->AddReal("x", glyph->x + PageX(font), 0);
    s->AddReal("y", glyph->y + PageY(font), 0);
    s->AddInt("w", glyph->width, 0);
    s->AddInt("h", glyph->height, 0);
    s->AddInt("shift", glyph->shift, 0);
    s->AddInt("offset", glyph->offset, 0);
    // Without pairs the "kerning" member is left out altogether rather than added as an empty
    // array.
    if (glyph->kerningCount == 0) return;
    CHeldValue kerning;
    // The array is flat: pair i puts the other character at 2i and the amount at 2i + 1. Two pairs
    // fill four slots, as other, amount, other, amount.
    RValueArray* array = ArrayResult_Make(kerning.Get(), 2 * glyph->kerningCount);
    for (uint32_t i = 0; i < glyph->kerningCount; ++i) {
        RValue other{}, amount{};
        other.kind = amount.kind = VALUE_REAL;
        other.val = glyph->Pairs()[i].other;
        amount.val = glyph->Pairs()[i].amount;
        ArrayResult_Store(array, int32_t(2 * i), &other);
        ArrayResult_Store(array, int32_t(2 * i + 1), &amount);
    }
    s->AddRValue("kerning", kerning.Get(), 0);
}

void font_get_info(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = FontArg(args);
    // Unlike the texture queries, this returns without a message of its own for an empty slot.
    if (!font) return;
    VVObjectBase* s = Struct_CreateValue(result);
    Struct_InitObject(result);
    s->AddInt("ascenderOffset", font->ascenderOffset, 0);
    s->AddInt("ascender", font->ascender, 0);
    s->AddReal("size", font->size, 0);
    s->AddInt("spriteIndex", font->spriteIndex, 0);
    // The page entry's texture comes before the font's own, the same choice font_get_texture
    // makes.
    s->AddInt("texture", font->pageEntry ? font->pageEntry->texture : font->texture, 0);
    s->AddString("name", font->GetName(), 0);
    s->AddBool("bold", font->bold, 0);
    s->AddBool("italic", font->italic, 0);
    s->AddBool("freetype", font->IsFreeType(), 0);
    // The spread is reported even while SDF is off, so sdfEnabled has to be read with it. The
    // effect parameters below are likewise added whether or not effects are enabled.
    s->AddInt("sdfSpread", font->sdfSpread, 0);
    s->AddBool("sdfEnabled", font->sdf, 0);
    s->AddBool("effectsEnabled", font->effects.enabled, 0);
    CHeldValue effects;
    Font_EffectParamsStruct(font->effects, effects.Get());
    s->AddRValue("effectParams", effects.Get(), 0);
    CHeldValue glyphs;
    VVObjectBase* members = Struct_CreateValue(glyphs.Get());
    Struct_InitObject(glyphs.Get());
    for (int32_t j = 0; j < font->glyphCount; ++j) {
        // One UTF-8 character takes at most four bytes, so eight leave room for the terminator.
        char name[8];
        char* end = name;
        // UTF8_PutChar moves end past the bytes it wrote, which is where the terminator goes.
        // Character 65 gives the member name "A".
        UTF8_PutChar(&end, font->glyphs[j]->ch);
        *end = 0;
        CHeldValue glyph;
        GlyphStruct(font, font->glyphs[j], glyph.Get());
        members->AddRValue(name, glyph.Get(), 0);
    }
    s->AddRValue("glyphs", glyphs.Get(), 0);
}

void font_get_uvs(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = TextureFont(args);
    if (!font) return;
    // These values cover the whole texture and stay in place when the font has no page entry or
    // its texture has no record.
    float uvs[4] = {0, 0, 1, 1};
    const TPE* entry = font->pageEntry;
    if (const TextureRecord* record = entry ? GR_Texture_GetEntry(entry->texture) : nullptr) {
        // Texel positions become fractions of the page, in the order left, top, right, bottom. An
        // entry at x 256 and 128 wide on a page 1024 wide gives 0.25 and 0.375.
        uvs[0] = float(entry->x) * record->invWidth;
        uvs[1] = float(entry->y) * record->invHeight;
        uvs[2] = float(entry->x + entry->width) * record->invWidth;
        uvs[3] = float(entry->y + entry->height) * record->invHeight;
    }
    RValueArray* array = ArrayResult_Make(result, 4);
    for (int32_t i = 0; i < 4; ++i) {
        RValue value{};
        value.kind = VALUE_REAL;
        value.val = uvs[i];
        ArrayResult_Store(array, i, &value);
    }
}

void font_get_texture(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = TextureFont(args);
    if (!font) return;
    // The fields are overwritten directly below, so whatever result held has to be released first.
    RValue_Free(result);
    result->flags = 0;
    result->kind = VALUE_PTR;
    // The pointer has two meanings: the address of the page entry, or the texture number itself
    // cast to a pointer, so texture 5 becomes the pointer value 5. Code that receives it must tell
    // the two apart before following it.
    result->ptr = font->pageEntry ? const_cast<TPE*>(font->pageEntry)
                                  : reinterpret_cast<void*>(intptr_t(font->texture));
}

void font_enable_sdf(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CFontLF* font = FontArg(args);
    if (!font) return Error_Report("font_enable_sdf() - font not found");
    // The font type is tested before the switch is read, so even turning SDF off is an error for
    // other fonts.
    if (!font->IsFreeType())
        return Error_Report("font_enable_sdf() - SDF rendering mode can only be dynamically "
                            "enabled\\disabled for freetype fonts added using font_add()");
    font->SetSDF(Arg_GetBool(args, 1));
}

void font_get_sdf_enabled(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = FontArg(args);
    if (!font) return Error_Report("font_get_sdf_enabled() - font not found");
    // Fonts of other types can be asked too; the FreeType restriction applies to changing the
    // setting.
    Result_SetReal(result, font->IsSDF() ? 1 : 0);
}

void font_sdf_spread(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    CFontLF* font = FontArg(args);
    if (!font) return Error_Report("font_sdf_spread() - font not found");
    if (!font->IsFreeType())
        return Error_Report("font_sdf_spread() - SDF spread value can only be changed for "
                            "freetype fonts added using font_add()");
    const int32_t spread = Arg_GetInt32(args, 1);
    // A bad spread is written to the console instead of being raised as an error, and the font
    // keeps its old value.
    if (spread < kMinSpread || spread > kMaxSpread) {
        RunnerConsole->Output("font_sdf_spread() - specified spread value %d out of range (must "
                              "be between %d and %d)\n",
                              spread, kMinSpread, kMaxSpread);
        return;
    }
    font->SetSDFSpread(spread);
}

void font_get_sdf_spread(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = FontArg(args);
    if (!font) return Error_Report("font_get_sdf_spread() - font not found");
    Result_SetReal(result, font->GetSDFSpread());
}

void font_enable_effects(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    // The index is read as a plain integer here, without FontArg's font tag and table limit.
    CFontLF* font = Font_Get(Arg_GetInt32(args, 0));
    if (!font) return Error_Report("font_enable_effects() - font not found");
    font->effects.enabled = Arg_GetBool(args, 1);
    // The wrapper fixes two arguments, so argc must be tested before args[2] is touched. A third
    // argument that is not an object is ignored, and one that is gets parsed even when the switch
    // was just set to false.
    if (argc > 2 && args[2].Kind() == VALUE_OBJECT && args[2].pObj)
        Font_ParseEffectParams(font, args[2].pObj);
}

// font_enable_effects is registered with -1 instead of a count because it reads an optional third
// argument.
const BuiltinFunction kRows[] = {
    {"font_cache_glyph", Builtin_Fixed<2, font_cache_glyph>, 2},
    {"font_get_info", Builtin_Fixed<1, font_get_info>, 1},
    {"font_get_uvs", Builtin_Fixed<1, font_get_uvs>, 2},
    {"font_get_texture", Builtin_Fixed<1, font_get_texture>, 1},
    {"font_enable_sdf", Builtin_Fixed<2, font_enable_sdf>, 2},
    {"font_get_sdf_enabled", Builtin_Fixed<1, font_get_sdf_enabled>, 1},
    {"font_sdf_spread", Builtin_Fixed<2, font_sdf_spread>, 2},
    {"font_get_sdf_spread", Builtin_Fixed<1, font_get_sdf_spread>, 1},
    {"font_enable_effects", Builtin_Fixed<2, font_enable_effects>, -1},
};

} // namespace

void FontBuiltins_AddRows() {
    // This table is separate from the one FontAssetBuiltins_AddRows adds, so both calls are needed
    // for the full set of font functions.
    Function_AddRows(kRows);
}
