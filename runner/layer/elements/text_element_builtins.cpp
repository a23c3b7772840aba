// The text item element built-ins: making, finding and removing text items, and their position,
// scale, angle, colour, alpha, font, origin, text, alignment, spacing, frame and wrapping.
#include <iterator>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/values/counted_string.h"
#include "runner/draw/fonts/font_table.h"
#include "runner/layer/elements/element_builtins.h"
#include "runner/layer/layers/layer.h"
#include "runner/layer/layers/layer_builtins.h"
#include "runner/run/loader/loader_state.h"
#include "runner/run/rooms/room.h"

namespace {

// Used both for reading a font argument and for returning a font, so the two sides agree on the
// reference type.
constexpr uint32_t REF_TYPE_FONT = 0x01000006;
// Selects one eight-bit half of the packed alignment. Horizontal 2 with vertical 1 is stored as
// 0x0102, which is 258.
constexpr int32_t kAlignMask = 0xFF;

using Text = CLayerTextElement;

// Text counterpart of the sprite lookup: the cast is unchecked and relies on the type passed to
// ElementBuiltin_Find. Callers must test for null.
Text* TextOf(RValue* args) {
    return static_cast<Text*>(ElementBuiltin_Find(args, LAYER_ELEMENT_TEXT));
}

// A font reference or number inside the font table; else the reader's range error.
int32_t FontArg(RValue* args, int32_t position) {
    // The upper limit is asked for on each call, so the check follows the font table as it stands
    // at that moment.
    return Arg_GetHandle(args, position, REF_TYPE_FONT, Font_Count(), nullptr, false, false);
}

// Gives the element its own copy of the text and releases the old one. The copy is made first, so
// the call still works when the new text points into the old one.
void SetText(Text* e, const char* text) {
    char* copy = String_Duplicate(text);
    // Text lying inside the loaded game data is not a separate heap block and must not be freed;
    // other text is an earlier copy. The const_cast is there because the field is a pointer to
    // const.
    if (!Wad_Contains(e->text)) MM_FREE(const_cast<char*>(e->text));
    e->text = copy;
}

// Writes the id found by name, with -1 as the starting result.
void F_layer_text_get_id(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_text_get_id", -1, -1)) return;
    Result_SetReal(result, ElementBuiltin_FindByName(args, LAYER_ELEMENT_TEXT));
}

void F_layer_text_exists(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_text_exists", 0, 0)) return;
    Result_SetReal(result, ElementBuiltin_Exists(args, LAYER_ELEMENT_TEXT));
}

// Takes layer, x, y, font and text, in that order, and returns the id of the new element.
void F_layer_text_create(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 5, "layer_textitem_create", -1, -1)) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = Layer_GetFromArg(room, args, 0);
    // The layer is settled before the other arguments are read, so with a bad layer the font is
    // not checked and no element is taken.
    if (!layer) {
        Error_Report("layer_textitem_create() - could not find specified layer in current room\n");
        return;
    }
    // The font, the position and the text are all read before the pool is asked for an element. If
    // reading one of them does not return normally, there is no half-filled element to give back.
    const int32_t font = FontArg(args, 3);
    const float x = Arg_GetFloat(args, 1);
    const float y = Arg_GetFloat(args, 2);
    const char* text = Arg_GetString(args, 4);
    Text* e = LayerPool_TakeText();
    e->font = font;
    e->x = x;
    e->y = y;
    // The pointer is set directly and not through SetText, which would try to free a previous
    // text. The element gets its own copy, so it does not depend on the argument's string living
    // on.
    e->text = String_Duplicate(text);
    // The element is filled in before it joins the layer. The last argument is true only when the
    // target room is the running room.
    Layer_AddElement(room, layer, e, room == Run_CurrentRoom);
    Result_SetReal(result, e->id);
}

// Argument checking is left to ElementBuiltin_Destroy, which gets the count and the name.
void F_layer_text_destroy(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    ElementBuiltin_Destroy(r, c, a, "layer_text_destroy");
}

// The same pattern as the sprite setters, on text fields. Both files can use the name Set because
// each keeps it in an unnamed namespace. The value is read only once an element has been found.
template <class T, T Text::*Field, T (*Read)(RValue*, int32_t)>
void Set(RValue* result, int32_t argc, RValue* args, const char* name) {
    if (!ElementBuiltin_Start(result, argc, 2, name, -1, -1)) return;
    if (Text* e = TextOf(args)) e->*Field = Read(args, 1);
}

// Fixes the type and the reader, leaving the field as the only choice for the float setters below.
template <float Text::*Field> constexpr auto SetFloat = Set<float, Field, Arg_GetFloat>;

void F_layer_text_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::x>(r, c, a, "layer_text_x");
}
void F_layer_text_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::y>(r, c, a, "layer_text_y");
}
void F_layer_text_angle(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::angle>(r, c, a, "layer_text_angle");
}
void F_layer_text_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::xscale>(r, c, a, "layer_text_xscale");
}
void F_layer_text_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::yscale>(r, c, a, "layer_text_yscale");
}
// The blend is held as a 32-bit integer, so it uses Set directly with the integer reader.
void F_layer_text_blend(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Set<int32_t, &Text::blend, Arg_GetInt32>(r, c, a, "layer_text_blend");
}
// Stored as read, with no clamping to the range 0 to 1 in this code.
void F_layer_text_alpha(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::alpha>(r, c, a, "layer_text_alpha");
}
void F_layer_text_xorigin(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::xorigin>(r, c, a, "layer_text_xorigin");
}
void F_layer_text_yorigin(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::yorigin>(r, c, a, "layer_text_yorigin");
}
void F_layer_text_charspacing(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::charSpacing>(r, c, a, "layer_text_charspacing");
}
void F_layer_text_linespacing(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::lineSpacing>(r, c, a, "layer_text_linespacing");
}
// No range check is made on the frame size here, so a negative width is stored like any other
// value.
void F_layer_text_framew(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::frameWidth>(r, c, a, "layer_text_framew");
}
void F_layer_text_frameh(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    SetFloat<&Text::frameHeight>(r, c, a, "layer_text_frameh");
}
// The bool instance of Set, which turns the argument into true or false through Arg_GetBool.
void F_layer_text_wrap(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Set<bool, &Text::wrap, Arg_GetBool>(r, c, a, "layer_text_wrap");
}

// Written out instead of using Set, which would give ElementBuiltin_Start -1 and -1 where this
// passes zeros.
void F_layer_text_font(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_text_font", 0, 0)) return;
    // FontArg runs only when the element exists, so an out-of-range font raises no error for a
    // missing element.
    if (Text* e = TextOf(args)) e->font = FontArg(args, 1);
}

void F_layer_text_text(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_text_text", 0, 0)) return;
    // SetText copies the string, so the element does not keep a pointer into the argument.
    if (Text* e = TextOf(args)) SetText(e, Arg_GetString(args, 1));
}

// The horizontal alignment is the low byte; the vertical one the byte above it.
void F_layer_text_halign(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_text_halign", 0, 0)) return;
    // Clears the low byte and puts the new value there, leaving all higher bits alone. From
    // 0x0102, a new value of 0 gives 0x0100. The argument is masked too, so 257 counts as 1 and
    // cannot spill into the vertical half.
    if (Text* e = TextOf(args))
        e->alignment = (e->alignment & ~kAlignMask) | (Arg_GetInt32(args, 1) & kAlignMask);
}

void F_layer_text_valign(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 2, "layer_text_valign", 0, 0)) return;
    // Keeps the low byte and rebuilds the rest, so bits above the second byte are cleared. From
    // 0x0102, a new value of 2 gives 0x0202. Masking before the shift limits an argument of -1 to
    // 0xFF00.
    if (Text* e = TextOf(args))
        e->alignment = (e->alignment & kAlignMask) | ((Arg_GetInt32(args, 1) & kAlignMask) << 8);
}

// Shared body of the plain getters, with the initial value standing as the result when no text
// element is found. The cast to double also serves the bool field, which comes out as 0 or 1.
template <class T, T Text::*Field>
void Get(RValue* result, int32_t argc, RValue* args, const char* name, double initial) {
    if (!ElementBuiltin_Start(result, argc, 1, name, -1, initial)) return;
    if (const Text* e = TextOf(args)) Result_SetReal(result, static_cast<double>(e->*Field));
}

// Fixes the type to float, so the getters below give only a field, a name and an initial value.
template <float Text::*Field> constexpr auto GetFloat = Get<float, Field>;

void F_layer_text_get_x(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::x>(r, c, a, "layer_text_get_x", 0);
}
void F_layer_text_get_y(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::y>(r, c, a, "layer_text_get_y", 0);
}
// The initial scale is 1, so a failed lookup reads as unscaled text.
void F_layer_text_get_xscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::xscale>(r, c, a, "layer_text_get_xscale", 1);
}
void F_layer_text_get_yscale(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::yscale>(r, c, a, "layer_text_get_yscale", 1);
}
void F_layer_text_get_angle(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::angle>(r, c, a, "layer_text_get_angle", 0);
}
void F_layer_text_get_alpha(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::alpha>(r, c, a, "layer_text_get_alpha", 1);
}
void F_layer_text_get_xorigin(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::xorigin>(r, c, a, "layer_text_get_xorigin", 0);
}
void F_layer_text_get_yorigin(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::yorigin>(r, c, a, "layer_text_get_yorigin", 0);
}
void F_layer_text_get_charspacing(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::charSpacing>(r, c, a, "layer_text_get_charspacing", 0);
}
void F_layer_text_get_linespacing(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::lineSpacing>(r, c, a, "layer_text_get_linespacing", 0);
}
// The initial value is -1 for the frame width and height, so a missing element does not look like
// a frame of size zero.
void F_layer_text_get_framew(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::frameWidth>(r, c, a, "layer_text_get_framew", -1);
}
void F_layer_text_get_frameh(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    GetFloat<&Text::frameHeight>(r, c, a, "layer_text_get_frameh", -1);
}
void F_layer_text_get_wrap(RValue* r, VVObjectBase*, VVObjectBase*, int32_t c, RValue* a) {
    Get<bool, &Text::wrap>(r, c, a, "layer_text_get_wrap", 0);
}

// The initial value 0xFFFFFF is 16777215, white, in contrast to the 0 used by the sprite getter. A
// found element's blend goes through ElementBuiltin_SetColour.
void F_layer_text_get_blend(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                            RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_text_get_blend", -1, 0xFFFFFF)) return;
    if (const Text* e = TextOf(args)) ElementBuiltin_SetColour(result, e->blend);
}

void F_layer_text_get_font(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_text_get_font", 0, 0)) return;
    // The result is a typed font reference, not a plain number, and carries the same type that
    // FontArg accepts, so a script can pass it back to layer_text_font.
    if (const Text* e = TextOf(args)) Layer_SetRef(result, REF_TYPE_FONT, e->font);
}

void F_layer_text_get_text(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                           RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_text_get_text", 0, 0)) return;
    // An element may have no text at all; the null pointer is then returned to the script as an
    // empty string.
    if (const Text* e = TextOf(args)) RValue_SetString(result, e->text ? e->text : "");
}

// Makes the result a 32-bit integer value, where the other numeric getters return reals. It is
// used by the two alignment getters.
void SetInt32(RValue* result, int32_t value) {
    // The old value must be released while kind and payload still describe it, so this comes
    // before any field is overwritten.
    RValue_Free(result);
    // The wide field is cleared before the narrow one is set, so no bits of the old payload remain
    // beside the new value. The other order could wipe the value just written.
    result->v64 = 0;
    result->v32 = value;
    result->flags = 0;
    result->kind = VALUE_INT32;
}

void F_layer_text_get_halign(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_text_get_halign", 0, 0)) return;
    // The mask removes the vertical half: a stored 258 gives 2.
    if (const Text* e = TextOf(args)) SetInt32(result, e->alignment & kAlignMask);
}

void F_layer_text_get_valign(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    if (!ElementBuiltin_Start(result, argc, 1, "layer_text_get_valign", 0, 0)) return;
    // Shifts the vertical byte down and then masks it, so higher bits and a copied sign bit are
    // dropped: a stored 258 gives 1.
    if (const Text* e = TextOf(args)) SetInt32(result, (e->alignment >> 8) & kAlignMask);
}

// Ties each handler to its argument count at compile time for the table below.
template <int32_t N, BuiltinHandler H> constexpr BuiltinHandler Fixed = Builtin_Fixed<N, H>;

// A new built-in becomes reachable only through a row here. Its count appears twice in the row and
// must match what the handler hands to ElementBuiltin_Start, such as 5 for layer_text_create.
const BuiltinFunction kRows[] = {
    {"layer_text_get_id", Fixed<2, F_layer_text_get_id>, 2},
    {"layer_text_exists", Fixed<2, F_layer_text_exists>, 2},
    {"layer_text_create", Fixed<5, F_layer_text_create>, 5},
    {"layer_text_destroy", Fixed<1, F_layer_text_destroy>, 1},
    {"layer_text_x", Fixed<2, F_layer_text_x>, 2},
    {"layer_text_y", Fixed<2, F_layer_text_y>, 2},
    {"layer_text_angle", Fixed<2, F_layer_text_angle>, 2},
    {"layer_text_xscale", Fixed<2, F_layer_text_xscale>, 2},
    {"layer_text_yscale", Fixed<2, F_layer_text_yscale>, 2},
    {"layer_text_blend", Fixed<2, F_layer_text_blend>, 2},
    {"layer_text_alpha", Fixed<2, F_layer_text_alpha>, 2},
    {"layer_text_font", Fixed<2, F_layer_text_font>, 2},
    {"layer_text_xorigin", Fixed<2, F_layer_text_xorigin>, 2},
    {"layer_text_yorigin", Fixed<2, F_layer_text_yorigin>, 2},
    {"layer_text_text", Fixed<2, F_layer_text_text>, 2},
    {"layer_text_halign", Fixed<2, F_layer_text_halign>, 2},
    {"layer_text_valign", Fixed<2, F_layer_text_valign>, 2},
    {"layer_text_charspacing", Fixed<2, F_layer_text_charspacing>, 2},
    {"layer_text_linespacing", Fixed<2, F_layer_text_linespacing>, 2},
    {"layer_text_framew", Fixed<2, F_layer_text_framew>, 2},
    {"layer_text_frameh", Fixed<2, F_layer_text_frameh>, 2},
    {"layer_text_wrap", Fixed<2, F_layer_text_wrap>, 2},
    {"layer_text_get_x", Fixed<1, F_layer_text_get_x>, 1},
    {"layer_text_get_y", Fixed<1, F_layer_text_get_y>, 1},
    {"layer_text_get_xscale", Fixed<1, F_layer_text_get_xscale>, 1},
    {"layer_text_get_yscale", Fixed<1, F_layer_text_get_yscale>, 1},
    {"layer_text_get_angle", Fixed<1, F_layer_text_get_angle>, 1},
    {"layer_text_get_blend", Fixed<1, F_layer_text_get_blend>, 1},
    {"layer_text_get_alpha", Fixed<1, F_layer_text_get_alpha>, 1},
    {"layer_text_get_font", Fixed<1, F_layer_text_get_font>, 1},
    {"layer_text_get_xorigin", Fixed<1, F_layer_text_get_xorigin>, 1},
    {"layer_text_get_yorigin", Fixed<1, F_layer_text_get_yorigin>, 1},
    {"layer_text_get_text", Fixed<1, F_layer_text_get_text>, 1},
    {"layer_text_get_halign", Fixed<1, F_layer_text_get_halign>, 1},
    {"layer_text_get_valign", Fixed<1, F_layer_text_get_valign>, 1},
    {"layer_text_get_charspacing", Fixed<1, F_layer_text_get_charspacing>, 1},
    {"layer_text_get_linespacing", Fixed<1, F_layer_text_get_linespacing>, 1},
    {"layer_text_get_framew", Fixed<1, F_layer_text_get_framew>, 1},
    {"layer_text_get_frameh", Fixed<1, F_layer_text_get_frameh>, 1},
    {"layer_text_get_wrap", Fixed<1, F_layer_text_get_wrap>, 1},
};

} // namespace

// Makes the table known to the function registry; until this has run, its rows have not been added
// and scripts cannot find these names through it.
void LayerText_RegisterBuiltins() {
    Function_AddRows(kRows);
}
