// The text built-ins: the draw_text family, string_width and string_height, and the draw font
// and alignments of the drawing state.
#include "runner/draw/text/text_builtins.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/draw/text/text_draw.h"
#include "runner/draw/text/text_state.h"
#include "runner/lib/assets/asset_names.h"

#include <climits>
#include <cmath>

namespace {

// Exposes text drawing, measuring and the font and alignment settings as named built-ins. Each
// function reads its operands from args by position and passes them on to the GR_Text functions,
// so no layout happens here; functions that return something write it through result. The drawing
// variants differ in the operands they take: those without a separation and width pass -1 for
// both, and the coloured ones first gather four corner colours through Colours. kRows ties names
// to functions and argument counts, and TextBuiltins_AddRows hands that table to the registry.
constexpr uint32_t kFontTag = REF_TAG_ASSET | ASSET_FONT;

// The four corner colours from args[first .. first + 3].
void Colours(RValue* args, int32_t first, uint32_t colours[4]) {
    // Negative numbers wrap to the same 32 bits, so -1 becomes 0xFFFFFFFF.
    for (int32_t i = 0; i < 4; ++i)
        colours[i] = uint32_t(Arg_GetInt32(args, first + i));
}

// A real clamped to the 32-bit signed range and rounded half away from zero.
int32_t RoundedInt(RValue* args, int32_t position) {
    const double value = Arg_GetReal(args, position);
    // NaN has to be caught first: fmin and fmax return their other operand for it, so it would
    // come out as 2147483647.
    if (std::isnan(value)) return 0;
    // Clamping comes before the cast, which is undefined outside the int32_t range; 3e9 gives
    // 2147483647. Halves then round outwards, 2.5 to 3 and -2.5 to -3.
    const double clamped = std::fmax(double(INT32_MIN), std::fmin(double(INT32_MAX), value));
    return int32_t(std::round(clamped));
}

void draw_text(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Text_Draw(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2), -1, -1);
}

void draw_text_ext(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Text_Draw(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2),
                 Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

void draw_text_colour(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    uint32_t colours[4];
    // Colours sit in args 3 to 6 and alpha follows in 7, which makes up the eight arguments of the
    // table row.
    Colours(args, 3, colours);
    GR_Text_DrawColour(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2), -1, -1,
                       colours, Arg_GetFloat(args, 7));
}

void draw_text_ext_colour(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    uint32_t colours[4];
    Colours(args, 5, colours);
    GR_Text_DrawColour(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2),
                       Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), colours,
                       Arg_GetFloat(args, 9));
}

void draw_text_transformed(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Text_DrawTransformed(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2),
                            -1, -1, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4),
                            Arg_GetFloat(args, 5));
}

void draw_text_ext_transformed(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Text_DrawTransformed(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2),
                            Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), Arg_GetFloat(args, 5),
                            Arg_GetFloat(args, 6), Arg_GetFloat(args, 7));
}

void draw_text_transformed_colour(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    uint32_t colours[4];
    Colours(args, 6, colours);
    GR_Text_DrawTransformedColour(Arg_GetFloat(args, 0), Arg_GetFloat(args, 1),
                                  Arg_GetString(args, 2), -1, -1, Arg_GetFloat(args, 3),
                                  Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), colours,
                                  Arg_GetFloat(args, 10));
}

void draw_text_ext_transformed_colour(RValue*, VVObjectBase*, VVObjectBase*, int32_t,
                                      RValue* args) {
    uint32_t colours[4];
    // With all optional groups present the order is separation and width (3, 4), scales and angle
    // (5 to 7), colours (8 to 11) and alpha (12).
    Colours(args, 8, colours);
    GR_Text_DrawTransformedColour(
        Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetString(args, 2), Arg_GetInt32(args, 3),
        Arg_GetInt32(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6), Arg_GetFloat(args, 7),
        colours, Arg_GetFloat(args, 12));
}

void string_width(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, GR_Text_Width(Arg_GetString(args, 0), -1));
}

void string_height(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Result_SetReal(result, GR_Text_Height(Arg_GetString(args, 0), -1, -1));
}

void string_width_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // The separation is converted and dropped, because the gap between lines has no bearing on the
    // widest one.
    RoundedInt(args, 1);
    Result_SetReal(result, GR_Text_Width(Arg_GetString(args, 0), RoundedInt(args, 2)));
}

void string_height_ext(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // A separation of 29.6 is rounded to 30; with a line height of 20 and three lines the result
    // is 20 + 2 * 30 = 80.
    Result_SetReal(
        result, GR_Text_Height(Arg_GetString(args, 0), RoundedInt(args, 1), RoundedInt(args, 2)));
}

void draw_set_font(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Text_SetFont(Arg_GetHandle(args, 0, kFontTag, 0, nullptr, true, false));
}

void draw_set_halign(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    // Drawing treats a horizontal alignment other than TEXT_CENTRE or TEXT_RIGHT as left.
    GR_Text_SetHAlign(Arg_GetInt32(args, 0));
}

void draw_set_valign(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    GR_Text_SetVAlign(Arg_GetInt32(args, 0));
}

void draw_get_font(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    // The font goes back as an asset reference of the font kind, while the two alignment getters
    // return plain reals.
    Asset_SetRef(result, ASSET_FONT, GR_Text_GetFont());
}

void draw_get_halign(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, GR_Text_GetHAlign());
}

void draw_get_valign(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    Result_SetReal(result, GR_Text_GetVAlign());
}

// The count in each wrapped row is given twice and has to match the function's highest argument
// index plus one: draw_text_ext_transformed_colour reads args[12], so 13. The getters read no
// arguments and are entered without the wrapper. Both spellings of colour share one function.
const BuiltinFunction kRows[] = {
    {"draw_text", Builtin_Fixed<3, draw_text>, 3},
    {"draw_text_ext", Builtin_Fixed<5, draw_text_ext>, 5},
    {"draw_text_colour", Builtin_Fixed<8, draw_text_colour>, 8},
    {"draw_text_color", Builtin_Fixed<8, draw_text_colour>, 8},
    {"draw_text_ext_colour", Builtin_Fixed<10, draw_text_ext_colour>, 10},
    {"draw_text_ext_color", Builtin_Fixed<10, draw_text_ext_colour>, 10},
    {"draw_text_transformed", Builtin_Fixed<6, draw_text_transformed>, 6},
    {"draw_text_ext_transformed", Builtin_Fixed<8, draw_text_ext_transformed>, 8},
    {"draw_text_transformed_colour", Builtin_Fixed<11, draw_text_transformed_colour>, 11},
    {"draw_text_transformed_color", Builtin_Fixed<11, draw_text_transformed_colour>, 11},
    {"draw_text_ext_transformed_colour", Builtin_Fixed<13, draw_text_ext_transformed_colour>, 13},
    {"draw_text_ext_transformed_color", Builtin_Fixed<13, draw_text_ext_transformed_colour>, 13},
    {"string_width", Builtin_Fixed<1, string_width>, 1},
    {"string_height", Builtin_Fixed<1, string_height>, 1},
    {"string_width_ext", Builtin_Fixed<3, string_width_ext>, 3},
    {"string_height_ext", Builtin_Fixed<3, string_height_ext>, 3},
    {"draw_set_font", Builtin_Fixed<1, draw_set_font>, 1},
    {"draw_set_halign", Builtin_Fixed<1, draw_set_halign>, 1},
    {"draw_set_valign", Builtin_Fixed<1, draw_set_valign>, 1},
    {"draw_get_font", draw_get_font, 0},
    {"draw_get_halign", draw_get_halign, 0},
    {"draw_get_valign", draw_get_valign, 0},
};

} // namespace

void TextBuiltins_AddRows() {
    // kRows has static storage, so its rows stay valid after this call whether or not the registry
    // copies them.
    Function_AddRows(kRows);
}
