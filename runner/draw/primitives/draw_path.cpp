// draw_path: a path as one line strip in the draw colour, sampled evenly along its length.
#include <cmath>

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/core/errors/error.h"
#include "runner/draw/primitives/primitive_vertex.h"
#include "runner/draw/state/draw_colour.h"
#include "runner/draw/state/draw_depth.h"
#include "runner/draw/state/graphic_functions.h"
#include "runner/motion/paths/motion_path.h"

namespace {

constexpr int32_t kLineStrip = 3;

// Without absolute the path is moved so that it starts at (x, y).
void DrawPath(const CPath& path, float x, float y, bool absolute) {
    // The path's start is the reference for the shift: a path starting at (100, 50) and drawn at
    // (10, 10) moves by (-90, -40).
    const PathPosition first = path.GetPosition(0.0f);
    const float dx = absolute ? x : x - first.x;
    const float dy = absolute ? y : y - first.y;
    // One vertex for every four units of length, so a length of 100 gives 25. A length of 2 or
    // less rounds to 0 and draws nothing.
    const auto k = int32_t(std::nearbyint(path.GetLength() * 0.25f));
    if (k <= 0) return;
    const int32_t count = path.GetClosed() ? k + 1 : k;
    ColourVertex* v = Prim_ReserveColour(kLineStrip, uint32_t(count));
    // Without reserved vertices there is nothing to fill, and the path is not drawn.
    if (!v) return;
    // Depth and colour are read once and shared by all vertices.
    const float z = Draw_GetDepth();
    const uint32_t colour = GR_Draw_WithAlpha(GR_Draw_GetColour());
    for (int32_t i = 0; i < count; ++i) {
        const PathPosition p = path.GetPosition(float(i) / float(count));
        Prim_Set(v[i], p.x + dx, p.y + dy, z, colour);
    }
}

void draw_path(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const CPath* path = Path_Get(Arg_GetInt32(args, 0));
    if (!path) {
        Error_Report("Trying to drawn non-existing path.");
        return;
    }
    // Argument 3 selects absolute drawing, in which case the position in arguments 1 and 2 is not
    // read.
    if (Arg_GetBool(args, 3))
        DrawPath(*path, 0.0f, 0.0f, true);
    else
        DrawPath(*path, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), false);
}

const BuiltinFunction kRows[] = {
    {"draw_path", Builtin_Fixed<4, draw_path>, 4},
};

} // namespace

void InitDrawPathFunctions() {
    Function_AddRows(kRows);
}
