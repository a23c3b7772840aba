// The shape and user-primitive built-ins.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/draw/primitives/primitive_user.h"
#include "runner/draw/primitives/primitives.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/gfx/images/colour_convert.h"

namespace {

using A = RValue*;

// These short readers turn argument i, counted from 0, into the type a drawing call takes.
float F(A a, int32_t i) {
    return Arg_GetFloat(a, i);
}
// Colours are read as signed integers and reinterpreted, so -1 becomes 0xFFFFFFFF.
uint32_t C(A a, int32_t i) {
    return uint32_t(Arg_GetInt32(a, i));
}
bool B(A a, int32_t i) {
    return Arg_GetBool(a, i);
}
// An outline argument read as a real: true when above 0.
bool Above0(A a, int32_t i) {
    return Arg_GetReal(a, i) > 0.0;
}

// Gives every handler the signature the registry expects. Only the arguments are named, so a
// handler cannot set a result or see the argument count; it relies on the count in its table row.
// The attribute covers draw_primitive_end, which reads no argument.
#define HANDLER(name)                                                                              \
    void name(RValue*, VVObjectBase*, VVObjectBase*, int32_t, [[maybe_unused]] RValue* a)

HANDLER(draw_point) {
    GR_Draw_Point(F(a, 0), F(a, 1));
}
HANDLER(draw_point_colour) {
    GR_Draw_PointColour(F(a, 0), F(a, 1), C(a, 2));
}
HANDLER(draw_line) {
    GR_Draw_Line(F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}
HANDLER(draw_line_colour) {
    GR_Draw_LineColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5));
}
// The width follows the two end points, and in the coloured variant the two colours come after it.
HANDLER(draw_line_width) {
    GR_Draw_LineWidth(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
HANDLER(draw_line_width_colour) {
    GR_Draw_LineWidthColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), C(a, 6));
}
HANDLER(draw_rectangle) {
    GR_Draw_Rectangle(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4));
}
HANDLER(draw_rectangle_colour) {
    GR_Draw_RectangleColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5), C(a, 6), C(a, 7),
                            B(a, 8));
}
HANDLER(draw_roundrect) {
    // The corner size is fixed at 10 by 10 here and in the coloured variant; the ext variants take
    // it from arguments 4 and 5.
    GR_Draw_RoundRect(F(a, 0), F(a, 1), F(a, 2), F(a, 3), 10.0f, 10.0f, B(a, 4));
}
HANDLER(draw_roundrect_colour) {
    GR_Draw_RoundRectColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), 10.0f, 10.0f, C(a, 4), C(a, 5),
                            B(a, 6));
}
HANDLER(draw_roundrect_ext) {
    // The outline argument goes through Above0 here, so a negative value does not select the
    // outline, while draw_roundrect leaves the decision to Arg_GetBool.
    GR_Draw_RoundRect(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Above0(a, 6));
}
HANDLER(draw_roundrect_colour_ext) {
    GR_Draw_RoundRectColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), C(a, 7),
                            B(a, 8));
}
HANDLER(draw_circle) {
    GR_Draw_Circle(F(a, 0), F(a, 1), F(a, 2), B(a, 3));
}
HANDLER(draw_circle_colour) {
    GR_Draw_CircleColour(F(a, 0), F(a, 1), F(a, 2), C(a, 3), C(a, 4), B(a, 5));
}
HANDLER(draw_ellipse) {
    GR_Draw_Ellipse(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4));
}
HANDLER(draw_ellipse_colour) {
    GR_Draw_EllipseColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), C(a, 5), B(a, 6));
}
HANDLER(draw_triangle) {
    // Reads its outline argument with Above0, as draw_roundrect_ext does, whereas the coloured
    // variant uses B.
    GR_Draw_Triangle(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), Above0(a, 6));
}
HANDLER(draw_triangle_colour) {
    GR_Draw_TriangleColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), F(a, 5), C(a, 6), C(a, 7),
                           C(a, 8), B(a, 9));
}
HANDLER(draw_arrow) {
    GR_Draw_Arrow(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4));
}
HANDLER(draw_button) {
    GR_Draw_Button(F(a, 0), F(a, 1), F(a, 2), F(a, 3), B(a, 4));
}
HANDLER(draw_healthbar) {
    // The script gives only the two end colours. The one between them is their even blend, and it
    // is passed between min and max. Argument 8 is read as an integer, and 9 and 10 are booleans.
    const uint32_t min = C(a, 6), max = C(a, 7);
    GR_Draw_Healthbar(F(a, 0), F(a, 1), F(a, 2), F(a, 3), F(a, 4), C(a, 5), min,
                      Colour_Blend(min, max, 0.5f), max, Arg_GetInt32(a, 8), B(a, 9), B(a, 10));
}
HANDLER(draw_primitive_begin) {
    // Passes -1 in the place where the textured variant passes its texture.
    GR_Draw_PrimitiveBegin(Arg_GetInt32(a, 0), -1);
}
HANDLER(draw_primitive_begin_texture) {
    // The texture may arrive as a pointer or as a number, so it is kept in 64 bits.
    const int64_t texture = Arg_GetPointerOrInt(a, 1);
    // The primitive is always begun first, as the left operand. An error is reported only if that
    // fails and the value lies between 0 and 0x4000; a failure with a negative or larger value
    // stays silent.
    if (!GR_Draw_PrimitiveBegin(Arg_GetInt32(a, 0), texture) && texture >= 0 && texture <= 0x4000)
        Error_Report("Illegal texture supplied.");
}
HANDLER(draw_vertex) {
    GR_Draw_Vertex(F(a, 0), F(a, 1));
}
HANDLER(draw_vertex_colour) {
    // The alpha is a separate last argument, read as a float rather than taken from the colour.
    GR_Draw_VertexColour(F(a, 0), F(a, 1), C(a, 2), F(a, 3));
}
HANDLER(draw_vertex_texture) {
    GR_Draw_VertexTexture(F(a, 0), F(a, 1), F(a, 2), F(a, 3));
}
HANDLER(draw_vertex_texture_colour) {
    // Position and texture coordinates fill arguments 0 to 3, so colour and alpha move to 4 and 5.
    GR_Draw_VertexTextureColour(F(a, 0), F(a, 1), F(a, 2), F(a, 3), C(a, 4), F(a, 5));
}
HANDLER(draw_primitive_end) {
    GR_Draw_PrimitiveEnd();
}

#undef HANDLER

// N goes both into the Builtin_Fixed wrapper and into the row, so the two counts cannot drift
// apart. The handler is a template argument, which gives each pair of count and handler its own
// wrapper.
template <int32_t N, BuiltinHandler H> constexpr BuiltinFunction Row(const char* name) {
    return {name, Builtin_Fixed<N, H>, N};
}

// Both spellings of colour share one handler. The count must cover the highest index the handler
// reads: draw_healthbar reads argument 10 and so needs 11. draw_primitive_end takes no arguments
// and is entered directly, without the wrapper.
const BuiltinFunction kRows[] = {
    Row<2, draw_point>("draw_point"),
    Row<3, draw_point_colour>("draw_point_colour"),
    Row<3, draw_point_colour>("draw_point_color"),
    Row<4, draw_line>("draw_line"),
    Row<6, draw_line_colour>("draw_line_colour"),
    Row<6, draw_line_colour>("draw_line_color"),
    Row<5, draw_line_width>("draw_line_width"),
    Row<7, draw_line_width_colour>("draw_line_width_colour"),
    Row<7, draw_line_width_colour>("draw_line_width_color"),
    Row<5, draw_rectangle>("draw_rectangle"),
    Row<9, draw_rectangle_colour>("draw_rectangle_colour"),
    Row<9, draw_rectangle_colour>("draw_rectangle_color"),
    Row<5, draw_roundrect>("draw_roundrect"),
    Row<7, draw_roundrect_colour>("draw_roundrect_colour"),
    Row<7, draw_roundrect_colour>("draw_roundrect_color"),
    Row<7, draw_roundrect_ext>("draw_roundrect_ext"),
    Row<9, draw_roundrect_colour_ext>("draw_roundrect_colour_ext"),
    Row<9, draw_roundrect_colour_ext>("draw_roundrect_color_ext"),
    Row<4, draw_circle>("draw_circle"),
    Row<6, draw_circle_colour>("draw_circle_colour"),
    Row<6, draw_circle_colour>("draw_circle_color"),
    Row<5, draw_ellipse>("draw_ellipse"),
    Row<7, draw_ellipse_colour>("draw_ellipse_colour"),
    Row<7, draw_ellipse_colour>("draw_ellipse_color"),
    Row<7, draw_triangle>("draw_triangle"),
    Row<10, draw_triangle_colour>("draw_triangle_colour"),
    Row<10, draw_triangle_colour>("draw_triangle_color"),
    Row<5, draw_arrow>("draw_arrow"),
    Row<5, draw_button>("draw_button"),
    Row<11, draw_healthbar>("draw_healthbar"),
    Row<1, draw_primitive_begin>("draw_primitive_begin"),
    Row<2, draw_primitive_begin_texture>("draw_primitive_begin_texture"),
    Row<2, draw_vertex>("draw_vertex"),
    Row<4, draw_vertex_colour>("draw_vertex_colour"),
    Row<4, draw_vertex_colour>("draw_vertex_color"),
    Row<4, draw_vertex_texture>("draw_vertex_texture"),
    Row<6, draw_vertex_texture_colour>("draw_vertex_texture_colour"),
    Row<6, draw_vertex_texture_colour>("draw_vertex_texture_color"),
    {"draw_primitive_end", draw_primitive_end, 0},
};

} // namespace

// The handlers and their table are private to this unit, so scripts can reach them only after this
// call.
void InitPrimitiveFunctions() {
    Function_AddRows(kRows);
}
