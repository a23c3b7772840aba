// The font asset built-ins: fonts added from font files and sprites, replaced, deleted and
// queried.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/counted_string.h"
#include "runner/draw/fonts/font.h"
#include "runner/draw/fonts/font_freetype.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/draw/sprites/sprite.h"
#include "runner/draw/text/text_builtins.h"
#include "runner/lib/assets/asset_names.h"

namespace {

// Gives scripts the functions that add, replace, delete and query fonts. Each handler reads its
// arguments from args, passes the work to the font table and writes what the script gets back into
// result. The adding functions wrap the new index as a font asset reference; the getters, the
// replacers and font_delete pass their font argument through Bounded first. Nothing is kept here
// between calls except the global antialias flag. The handlers become reachable once
// FontAssetBuiltins_AddRows has passed kRows to the function registry.
constexpr uint32_t kFontTag = REF_TAG_ASSET | ASSET_FONT;

// A font argument checked against the table's size; -1 after the range error.
int32_t Bounded(RValue* args) {
    // Fonts are added at run time, so the limit is read on each call rather than kept.
    const int32_t limit = Font_Count();
    const int32_t index = Arg_GetHandle(args, 0, kFontTag, limit, nullptr, false, false);
    // The index is tested again after the handle check, so a refused argument cannot pass on as an
    // index. With 3 slots, 0 to 2 are returned as they are and 3 becomes -1.
    return index >= 0 && index < limit ? index : -1;
}

// The font of a bounded argument, null for an empty slot or a refused argument.
const CFontLF* BoundedFont(RValue* args) {
    const int32_t index = Bounded(args);
    return index >= 0 ? Font_Get(index) : nullptr;
}

void font_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // This reads the index without Bounded, so a number past the table's end goes to Font_Exists
    // instead of being checked against Font_Count.
    Result_SetReal(result, Font_Exists(Arg_GetRefIndex(args, 0, kFontTag, true)) ? 1 : 0);
}

void font_get_name(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The name comes from the table by index, whereas font_get_fontname asks the font object for
    // the name it carries itself.
    RValue_SetString(result, Font_GetName(Arg_GetRefIndex(args, 0, kFontTag, false)));
}

void font_get_fontname(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = BoundedFont(args);
    // An empty slot and a refused argument both give the empty string, so the script cannot tell
    // them apart by the result.
    RValue_SetString(result, font ? font->GetName() : "");
}

void font_get_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = BoundedFont(args);
    Result_SetReal(result, font ? font->GetSize() : 0);
}

void font_get_bold(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = BoundedFont(args);
    // The null test must come first: it stops the call on a missing font, which then reads as not
    // bold.
    Result_SetReal(result, font && font->IsBold() ? 1 : 0);
}

void font_get_italic(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = BoundedFont(args);
    Result_SetReal(result, font && font->IsItalic() ? 1 : 0);
}

void font_get_first(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = BoundedFont(args);
    // The cast puts both arms of the conditional in double, so -1 stays negative whatever integer
    // type GetFirst returns.
    Result_SetReal(result, font ? double(font->GetFirst()) : -1);
}

void font_get_last(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CFontLF* font = BoundedFont(args);
    Result_SetReal(result, font ? font->GetLast() : -1);
}

void font_add_enable_aa(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // This sets one global for the whole runner, not a property of a font. The result is left
    // unwritten.
    g_FontAddAntialias = Arg_GetBool(args, 0);
}

void font_add_get_enable_aa(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, g_FontAddAntialias ? 1 : 0);
}

void font_add(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const char* name = Arg_GetString(args, 0);
    const float size = Arg_GetFloat(args, 1);
    const bool bold = Arg_GetBool(args, 2);
    const bool italic = Arg_GetBool(args, 3);
    const int32_t first = Arg_GetInt32(args, 4);
    const int32_t last = Arg_GetInt32(args, 5);
    Asset_SetRef(result, ASSET_FONT, Font_AddFile(name, size, bold, italic, first, last));
}

void font_add_sprite(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t sprite = Arg_GetInt32(args, 0);
    // The sprite is checked before the other arguments are read. On this path no font is made and
    // result is not written.
    if (!Sprite_Exists(sprite))
        return Error_Report("Trying to create font from non-existing sprite.");
    const int32_t first = Arg_GetInt32(args, 1);
    const bool proportional = Arg_GetBool(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    Asset_SetRef(result, ASSET_FONT, Font_AddSprite(sprite, first, proportional, separation));
}

void font_add_sprite_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t sprite = Arg_GetInt32(args, 0);
    if (!Sprite_Exists(sprite))
        return Error_Report("Trying to create font from non-existing sprite.");
    // The characters come as a string here, where font_add_sprite takes a single first character
    // code.
    const char* characters = Arg_GetString(args, 1);
    const bool proportional = Arg_GetBool(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    Asset_SetRef(result, ASSET_FONT,
                 Font_AddSpriteExt(sprite, characters, proportional, separation));
}

// The checks of both replacing built-ins; the sprite, or -1 after an error.
int32_t ReplaceTarget(RValue* result, RValue* args, int32_t* font) {
    *font = Bounded(args);
    // Bounded has dealt with the error by now, so no second message follows and result stays
    // unwritten.
    if (*font < 0) return -1;
    // An index inside the table can still name an empty slot, so existence needs its own test
    // after the range check.
    if (!Font_Exists(*font)) {
        Error_Report("Trying to replace non-existing font.");
        return -1;
    }
    const int32_t sprite = Arg_GetInt32(args, 1);
    if (!Sprite_Exists(sprite)) {
        // This is the 0 both callers give for a failed replacement. They return at once on -1, so
        // it has to be set here.
        Result_SetReal(result, 0);
        Error_Report("Trying to replace font from non-existing sprite.");
        return -1;
    }
    // Callers take a negative value as failure, so this relies on Sprite_Exists refusing negative
    // indices.
    return sprite;
}

void font_replace_sprite(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Left uninitialised because ReplaceTarget writes it in its first statement, before it can
    // return.
    int32_t font;
    const int32_t sprite = ReplaceTarget(result, args, &font);
    if (sprite < 0) return;
    // The remaining arguments are read once both the font and the sprite have been accepted.
    const bool replaced = Font_ReplaceSprite(font, sprite, Arg_GetInt32(args, 2),
                                             Arg_GetBool(args, 3), Arg_GetInt32(args, 4));
    Result_SetReal(result, replaced ? 1 : 0);
}

void font_replace_sprite_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    int32_t font;
    const int32_t sprite = ReplaceTarget(result, args, &font);
    if (sprite < 0) return;
    const bool replaced = Font_ReplaceSpriteExt(font, sprite, Arg_GetString(args, 2),
                                                Arg_GetBool(args, 3), Arg_GetInt32(args, 4));
    Result_SetReal(result, replaced ? 1 : 0);
}

void font_delete(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t font = Bounded(args);
    // A refused index leaves result unwritten, while an empty slot inside the table gives 0 and
    // the message below.
    if (font < 0) return;
    if (!Font_Delete(font)) {
        Result_SetReal(result, 0);
        Error_Report("Trying to delete non-existing font.");
        return;
    }
    Result_SetReal(result, 1);
}

void font_set_cache_size(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The call is accepted and has no effect: both arguments are ignored and the script gets 0.
    Result_SetReal(result, 0);
}

// The number in Builtin_Fixed must cover the highest argument index its handler reads: font_add
// reads 0 to 5, so it needs 6. The two rows without the wrapper belong to handlers that never
// touch args.
const BuiltinFunction kRows[] = {
    {"font_exists", Builtin_Fixed<1, font_exists>, 1},
    {"font_get_name", Builtin_Fixed<1, font_get_name>, 1},
    {"font_get_fontname", Builtin_Fixed<1, font_get_fontname>, 1},
    {"font_get_size", Builtin_Fixed<1, font_get_size>, 1},
    {"font_get_bold", Builtin_Fixed<1, font_get_bold>, 1},
    {"font_get_italic", Builtin_Fixed<1, font_get_italic>, 1},
    {"font_get_first", Builtin_Fixed<1, font_get_first>, 1},
    {"font_get_last", Builtin_Fixed<1, font_get_last>, 1},
    {"font_add_enable_aa", Builtin_Fixed<1, font_add_enable_aa>, 1},
    {"font_add_get_enable_aa", font_add_get_enable_aa, 0},
    {"font_add", Builtin_Fixed<6, font_add>, 6},
    {"font_add_sprite", Builtin_Fixed<4, font_add_sprite>, 4},
    {"font_add_sprite_ext", Builtin_Fixed<4, font_add_sprite_ext>, 4},
    {"font_replace_sprite", Builtin_Fixed<5, font_replace_sprite>, 5},
    {"font_replace_sprite_ext", Builtin_Fixed<5, font_replace_sprite_ext>, 5},
    {"font_delete", Builtin_Fixed<1, font_delete>, 1},
    {"font_set_cache_size", font_set_cache_size, 2},
};

} // namespace

void FontAssetBuiltins_AddRows() {
    Function_AddRows(kRows);
}
