// The drawing-state built-ins: colour, alpha, circle precision, the drawing switches, the clears
// and the colour arithmetic.
#include <algorithm>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/draw/primitives/circle_precision.h"
#include "runner/draw/state/colour_arith.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_corner_colours.h"
#include "runner/draw/state/draw_enable.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/draw/surfaces/draw_clear.h"
#include "runner/gfx/images/colour_convert.h"

namespace {

using A = RValue*;

// Turns script calls into reads and writes of the drawing state: a handler decodes its arguments,
// then calls the colour, clear or precision code or sets a switch. The table at the end binds
// script names to handlers, with both spellings of colour sharing one handler. Rows made by Row
// pass through Builtin_Fixed with their argument count; the others register the handler directly,
// so it must look at argc itself where the count matters. The hue, saturation and value getters
// convert the whole colour and pick one component.
HSVTriple HSVOf(A a) {
    HSVTriple hsv;
    Colour_ToHSV(&hsv, uint32_t(Arg_GetInt32(a, 0)));
    return hsv;
}

// Gives the handlers the signature that the table expects. The two object parameters stay unnamed,
// so a handler can reach only result, argc and a.
#define HANDLER(name)                                                                              \
    void name([[maybe_unused]] RValue* result, VVObjectBase*, VVObjectBase*,                       \
              [[maybe_unused]] int32_t argc, [[maybe_unused]] A a)

HANDLER(draw_set_colour) {
    GR_Draw_SetColour(uint32_t(Arg_GetInt32(a, 0)));
}
HANDLER(draw_get_colour) {
    // The stored word carries the alpha on top, so it is masked off and scripts see 0 to 0xFFFFFF.
    Result_SetReal(result, GR_Draw_GetColour() & 0xFFFFFF);
}
HANDLER(draw_set_alpha) {
    GR_Draw_SetAlpha(Arg_GetFloat(a, 0));
}
HANDLER(draw_get_alpha) {
    // The alpha comes back from its byte, so a script that sets 0.5 reads 127 / 255, about 0.498.
    Result_SetReal(result, GR_Draw_GetAlpha());
}
HANDLER(draw_set_circle_precision) {
    GR_Draw_SetCirclePrecision(Arg_GetInt32(a, 0));
}
HANDLER(draw_get_circle_precision) {
    Result_SetReal(result, GR_Draw_GetCirclePrecision());
}
HANDLER(draw_enable_drawevent) {
    g_DrawEnableDrawEvent = Arg_GetBool(a, 0);
}
HANDLER(draw_enable_swf_aa) {
    g_DrawVectorAntialias = Arg_GetBool(a, 0);
}
HANDLER(draw_set_swf_aa_level) {
    // Clamped on the way in, so a script that sets 3 reads back 1.
    g_DrawVectorAntialiasLevel = std::clamp(Arg_GetFloat(a, 0), 0.0f, 1.0f);
}
HANDLER(draw_get_swf_aa_level) {
    Result_SetReal(result, g_DrawVectorAntialiasLevel);
}
HANDLER(draw_enable_skeleton_blendmodes) {
    g_DrawSkeletonBlendModes = Arg_GetBool(a, 0);
    // Unlike the other switches here, this one also stores a result.
    Result_SetReal(result, -1);
}
HANDLER(draw_get_enable_skeleton_blendmodes) {
    Result_SetReal(result, g_DrawSkeletonBlendModes ? 1 : 0);
}
HANDLER(shader_enable_corner_id) {
    // Affects corner words computed after this call; those already written keep their bits.
    g_ShaderCornerIds = Arg_GetBool(a, 0);
}
HANDLER(draw_clear) {
    // The OR makes the clear opaque whatever top byte the script passed.
    GR_Draw_Clear(uint32_t(Arg_GetInt32(a, 0)) | 0xFF000000u);
}
HANDLER(draw_clear_alpha) {
    GR_Draw_ClearAlpha(uint32_t(Arg_GetInt32(a, 0)), Arg_GetFloat(a, 1));
}
HANDLER(draw_clear_depth) {
    // This row does not go through Builtin_Fixed, so the count is checked before a[0] is read.
    if (argc != 1) {
        Error_Report("draw_clear_depth() - should be passed a single parameter");
        return;
    }
    GR_Draw_ClearDepth(Arg_GetFloat(a, 0));
}
HANDLER(draw_clear_stencil) {
    if (argc != 1) {
        Error_Report("draw_clear_stencil() - should be passed a single parameter");
        return;
    }
    GR_Draw_ClearStencil(uint32_t(Arg_GetInt32(a, 0)));
}
HANDLER(draw_clear_ext) {
    // An argument counts as supplied when it is present and not undefined, so a script can skip
    // the first ones: (undefined, undefined, 0.5) clears the depth alone.
    auto supplied = [&](int32_t i) { return argc > i && a[i].Kind() != VALUE_UNDEFINED; };
    const bool col = supplied(0), alpha = supplied(1), depth = supplied(2), stencil = supplied(3);
    // Colour and alpha share one clear word, so they must come together. After both checks, col
    // and alpha are equal, and testing col is enough below.
    if (col && !alpha) {
        Error_Report("draw_clear_ext() - argument alpha must be specified if argument col is not "
                     "undefined");
        return;
    }
    if (alpha && !col) {
        Error_Report("draw_clear_ext() - argument col must be specified if argument alpha is not "
                     "undefined");
        return;
    }
    // Colour 0x0000FF with alpha 0.5 gives 0x7F0000FF.
    const uint32_t word =
        col ? uint32_t(Arg_GetInt32(a, 0)) | (Colour_FloatToByte(Arg_GetFloat(a, 1)) << 24) : 0;
    // Each value is read only if it was supplied, which keeps a[2] and a[3] within argc. The zeros
    // stand in for parts whose clear flag stays off.
    GR_Draw_ClearExt(col, word, depth, depth ? Arg_GetFloat(a, 2) : 0.0f, stencil,
                     stencil ? uint32_t(Arg_GetInt32(a, 3)) : 0);
}
// Red is the lowest byte: 0x8040C0 splits into red 192, green 64 and blue 128.
HANDLER(colour_get_red) {
    Result_SetReal(result, Arg_GetInt32(a, 0) & 0xFF);
}
HANDLER(colour_get_green) {
    Result_SetReal(result, (Arg_GetInt32(a, 0) >> 8) & 0xFF);
}
HANDLER(colour_get_blue) {
    // The mask drops the top byte, so an alpha byte in the word does not reach the result.
    Result_SetReal(result, (Arg_GetInt32(a, 0) >> 16) & 0xFF);
}
HANDLER(colour_get_hue) {
    Result_SetReal(result, HSVOf(a).h);
}
HANDLER(colour_get_saturation) {
    Result_SetReal(result, HSVOf(a).s);
}
HANDLER(colour_get_value) {
    Result_SetReal(result, HSVOf(a).v);
}
HANDLER(make_colour_rgb) {
    // Signed 32-bit arithmetic that wraps, without masking or clamping.
    const uint32_t sum = uint32_t(Arg_GetInt32(a, 0)) + uint32_t(Arg_GetInt32(a, 1)) * 256u +
                         uint32_t(Arg_GetInt32(a, 2)) * 65536u;
    // A channel above 255 carries into the next: red 256 gives 256, the same as green 1. The
    // signed cast makes a sum with the top bit set negative, so blue 32768 alone gives
    // -2147483648.
    Result_SetReal(result, int32_t(sum));
}
HANDLER(make_colour_hsv) {
    HSVTriple hsv;
    HSV_Set(&hsv, Arg_GetFloat(a, 0), Arg_GetFloat(a, 1), Arg_GetFloat(a, 2));
    Result_SetReal(result, HSV_ToColour(hsv));
}
HANDLER(merge_colour) {
    Result_SetReal(result, Colour_Blend(uint32_t(Arg_GetInt32(a, 0)), uint32_t(Arg_GetInt32(a, 1)),
                                        Arg_GetFloat(a, 2)));
}

#undef HANDLER

// The count is a template argument, so the one number both selects the Builtin_Fixed wrapper and
// fills the row, and the two cannot drift apart.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// The rows without the wrapper are getters that read no arguments, the depth and stencil clears
// that test argc, and draw_clear_ext, whose arguments may be left out. A new handler that reads a
// fixed number of arguments belongs in a Row.
const BuiltinFunction kRows[] = {
    Row<1, draw_set_colour>("draw_set_colour"),
    Row<1, draw_set_colour>("draw_set_color"),
    {"draw_get_colour", draw_get_colour, 0},
    {"draw_get_color", draw_get_colour, 0},
    Row<1, draw_set_alpha>("draw_set_alpha"),
    {"draw_get_alpha", draw_get_alpha, 0},
    Row<1, draw_set_circle_precision>("draw_set_circle_precision"),
    {"draw_get_circle_precision", draw_get_circle_precision, 0},
    Row<1, draw_enable_drawevent>("draw_enable_drawevent"),
    Row<1, draw_enable_swf_aa>("draw_enable_swf_aa"),
    Row<1, draw_set_swf_aa_level>("draw_set_swf_aa_level"),
    {"draw_get_swf_aa_level", draw_get_swf_aa_level, 0},
    Row<1, draw_enable_skeleton_blendmodes>("draw_enable_skeleton_blendmodes"),
    {"draw_get_enable_skeleton_blendmodes", draw_get_enable_skeleton_blendmodes, 0},
    Row<1, shader_enable_corner_id>("shader_enable_corner_id"),
    Row<1, draw_clear>("draw_clear"),
    Row<2, draw_clear_alpha>("draw_clear_alpha"),
    {"draw_clear_depth", draw_clear_depth, 1},
    {"draw_clear_stencil", draw_clear_stencil, 1},
    {"draw_clear_ext", draw_clear_ext, -1},
    Row<1, colour_get_red>("colour_get_red"),
    Row<1, colour_get_red>("color_get_red"),
    Row<1, colour_get_green>("colour_get_green"),
    Row<1, colour_get_green>("color_get_green"),
    Row<1, colour_get_blue>("colour_get_blue"),
    Row<1, colour_get_blue>("color_get_blue"),
    Row<1, colour_get_hue>("colour_get_hue"),
    Row<1, colour_get_hue>("color_get_hue"),
    Row<1, colour_get_saturation>("colour_get_saturation"),
    Row<1, colour_get_saturation>("color_get_saturation"),
    Row<1, colour_get_value>("colour_get_value"),
    Row<1, colour_get_value>("color_get_value"),
    Row<3, make_colour_rgb>("make_colour_rgb"),
    Row<3, make_colour_rgb>("make_color_rgb"),
    Row<3, make_colour_hsv>("make_colour_hsv"),
    Row<3, make_colour_hsv>("make_color_hsv"),
    Row<3, merge_colour>("merge_colour"),
    Row<3, merge_colour>("merge_color"),
};

} // namespace

void InitDrawStateFunctions() {
    Function_AddRows(kRows);
}
