// The matrix built-ins: 16-element script arrays built, multiplied, applied to points, read
// from and written to the view, projection and world matrices, and the script matrix stack.
#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_registry.h"
#include "runner/code/builtins/builtin_result.h"
#include "runner/core/errors/error.h"
#include "runner/core/values/rvalue_array.h"
#include "runner/core/values/rvalue_convert.h"
#include "runner/draw/gpu/array_from_reals.h"
#include "runner/draw/gpu/gpu_state_builtins.h"
#include "runner/gfx/state/view_matrices.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// The highest index g_top may reach. The array has one slot more because slot 0 is the base
// matrix, which leaves room for 50 pushes.
constexpr int32_t kStackTop = 50;

Matrix g_stack[kStackTop + 1];
// Index of the current top, not a count: 0 means that only the base matrix is there. It must stay
// within 0 and kStackTop.
int32_t g_top = 0;

// Flattens the matrix row by row: element i is row i / 4, column i % 4, so elements 12, 13 and 14
// are the translation that matrix_build puts in the last row. ReadMatrix uses the same order.
void ReturnMatrix(RValue* result, const Matrix& m) {
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = m.m[i / 4][i % 4];
    CreateArrayFromReals(result, values, 16);
}

// Gives null for a value that is not an array, which callers turn into their own error message.
RValueArray* ArrayOf(RValue* value) {
    return value->Kind() == VALUE_ARRAY ? value->pRefArray : nullptr;
}

// Reads 16 cells without looking at the length, so callers must check it first. Cells that are not
// plain reals go through the general conversion, and all are narrowed to float.
Matrix ReadMatrix(RValueArray* array) {
    Matrix m;
    for (int i = 0; i < 16; ++i) {
        const RValue* cell = array->Item(i);
        m.m[i / 4][i % 4] = float(cell->Kind() == VALUE_REAL ? cell->val : RValue_ToReal(cell));
    }
    return m;
}

// A kind outside 0 to 2 is reported before the cast to MatrixIndex, and the result is left
// unwritten.
void F_MatrixGet(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t kind = Arg_GetInt32(args, 0);
    if (kind < 0 || kind > 2) {
        Error_Report("Illegal matrix type");
        return;
    }
    Matrix m;
    GR_GetMatrix(MatrixIndex(kind), m);
    ReturnMatrix(result, m);
}

// The world matrix is simply stored. The view bounds depend on view and projection together, so
// setting either of those fetches the other and recomputes the bounds from the pair.
void F_MatrixSet(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const int32_t kind = Arg_GetInt32(args, 0);
    if (kind < 0 || kind > 2) {
        Error_Report("Illegal matrix type");
        return;
    }
    RValueArray* array = ArrayOf(&args[1]);
    if (!array) {
        Error_Report("Illegal argument type, expecting matrix");
        return;
    }
    if (array->Length() != 16) {
        Error_Report("Illegal matrix");
        return;
    }
    const Matrix m = ReadMatrix(array);
    if (kind == MATRIX_WORLD) {
        GR_SetMatrix(MATRIX_WORLD, m);
    } else if (kind == MATRIX_PROJECTION) {
        Matrix view;
        GR_GetMatrix(MATRIX_VIEW, view);
        GR_SetMatrix(MATRIX_PROJECTION, m);
        GR_SetViewBoundsFromMatrices(view, m, nullptr, nullptr);
    } else {
        Matrix projection;
        GR_GetMatrix(MATRIX_PROJECTION, projection);
        // Negates the y column of the local copy for the bounds call alone; the projection in
        // force is not changed.
        for (int r = 0; r < 4; ++r)
            projection.m[r][1] = -projection.m[r][1];
        GR_SetMatrix(MATRIX_VIEW, m);
        GR_SetViewBoundsFromMatrices(m, projection, nullptr, nullptr);
    }
}

void F_MatrixBuildIdentity(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    ReturnMatrix(result, Matrix_Identity());
}

// The arguments are position, angles in degrees and scale, three of each. Points are row vectors,
// so the product turns them about y, then x, then z, scales the outcome along the final axes, and
// then adds the position.
void F_MatrixBuild(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 9) {
        Error_Report("Illegal argument count or type");
        return;
    }
    float v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = Arg_GetFloat(args, i);
    const float a = v[3] * kDegreesToRadians, b = v[4] * kDegreesToRadians,
                c = v[5] * kDegreesToRadians;
    const float sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b),
                sc = std::sin(c), cc = std::cos(c);
    const float xs = v[6], ys = v[7], zs = v[8];
    // Each scale multiplies a column, not a row, so it acts after the rotation. With a z angle of
    // 90 and scales 2, 3, 1 the point (1, 0, 0) turns to (0, -1, 0) and ends at (0, -3, 0) before
    // the translation. The last row is not scaled, so the position is added as given.
    const Matrix m = {
        {{(cc * cb + sa * sb * sc) * xs, (sa * sb * cc - sc * cb) * ys, sb * ca * zs, 0},
         {sc * ca * xs, cc * ca * ys, -sa * zs, 0},
         {(sa * sc * cb - cc * sb) * xs, (sc * sb + sa * cc * cb) * ys, cb * ca * zs, 0},
         {v[0], v[1], v[2], 1}}};
    ReturnMatrix(result, m);
}

void F_MatrixBuildLookAt(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = Arg_GetFloat(args, i);
    Matrix m;
    Matrix_BuildLookAt(m, {v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]});
    ReturnMatrix(result, m);
}

void F_MatrixBuildOrtho(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    Matrix m;
    Matrix_BuildOrtho(m, Arg_GetFloat(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                      Arg_GetFloat(args, 3));
    ReturnMatrix(result, m);
}

// A width or height of exactly zero is refused before anything is built; negative sizes pass
// through.
void F_MatrixBuildPerspective(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    const float width = Arg_GetFloat(args, 0), height = Arg_GetFloat(args, 1);
    if (width == 0 || height == 0) {
        Error_Report("matrix_build_projection_perspective() - can't have width or height of zero");
        return;
    }
    Matrix m;
    Matrix_BuildPerspective(m, width, height, Arg_GetFloat(args, 2), Arg_GetFloat(args, 3));
    ReturnMatrix(result, m);
}

// Only the field of view is an angle: it is converted from degrees, so 60 reaches the builder as
// about 1.047. The aspect is passed on unchanged.
void F_MatrixBuildPerspectiveFov(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                 RValue* args) {
    const float fov = Arg_GetFloat(args, 0), aspect = Arg_GetFloat(args, 1);
    if (fov == 0 || aspect == 0) {
        Error_Report(
            "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");
        return;
    }
    Matrix m;
    Matrix_BuildPerspectiveFOV(m, fov * kDegreesToRadians, aspect, Arg_GetFloat(args, 2),
                               Arg_GetFloat(args, 3));
    ReturnMatrix(result, m);
}

// The operands keep the script's order, first argument on the left, which matters because matrix
// products do not commute. Both arrays must have exactly 16 elements.
void F_MatrixMultiply(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (argc != 2) {
        Error_Report("Illegal argument count expected 2 got %d", argc);
        return;
    }
    RValueArray* a = ArrayOf(&args[0]);
    RValueArray* b = ArrayOf(&args[1]);
    if (!a || !b) {
        Error_Report("Illegal argument type expected array");
        return;
    }
    if (a->Length() != 16 || b->Length() != 16) {
        Error_Report("Illegal matrix expected array with 16 elements");
        return;
    }
    Matrix out;
    Matrix_Multiply(out, ReadMatrix(a), ReadMatrix(b));
    ReturnMatrix(result, out);
}

// Multiplies the row vector (x, y, z, w) by the matrix. Without a fifth argument w is 1 and three
// values are returned; with one, all four are. A matrix that only moves by 10 in x takes (1, 2, 3)
// to (11, 2, 3), while a w of 0 would drop the translation. Unlike the other readers, it accepts
// arrays longer than 16 and ignores the rest.
void F_MatrixTransformVertex(RValue* result, VVObjectBase*, VVObjectBase*, int32_t argc,
                             RValue* args) {
    RValueArray* array = argc >= 1 ? ArrayOf(&args[0]) : nullptr;
    if (!array) {
        Error_Report("Illegal argument type");
        return;
    }
    // Four or five arguments and a whole matrix: nothing is read beyond what was passed.
    if (argc < 4 || argc > 5) {
        Error_Report("Illegal argument count");
        return;
    }
    if (array->Length() < 16) {
        Error_Report("Illegal matrix");
        return;
    }
    const Matrix m = ReadMatrix(array);
    const float x = Arg_GetFloat(args, 1), y = Arg_GetFloat(args, 2), z = Arg_GetFloat(args, 3);
    const float w = argc == 5 ? Arg_GetFloat(args, 4) : 1.0f;
    double out[4];
    for (int c = 0; c < 4; ++c)
        out[c] = m.m[0][c] * x + m.m[1][c] * y + m.m[2][c] * z + m.m[3][c] * w;
    CreateArrayFromReals(result, out, argc == 5 ? 4 : 3);
}

// Without an argument the top is duplicated; with a matrix the new top is that matrix times the
// old top. The full check comes first because both paths write slot g_top + 1. With g_top at 49
// the push fills slot 50, the last one, and the next push is refused.
void F_StackPush(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    if (g_top >= kStackTop) {
        Error_Report("matrix_stack_push() - stack is full");
        return;
    }
    if (argc == 0) {
        g_stack[g_top + 1] = g_stack[g_top];
        ++g_top;
        return;
    }
    RValueArray* array = ArrayOf(&args[0]);
    if (!array) {
        Error_Report("matrix_stack_push() - argument must be matrix");
        return;
    }
    if (array->Length() != 16) {
        Error_Report("matrix_stack_push() - matrix not valid");
        return;
    }
    // The product goes into the slot above, so the old top stays intact for a later pop. g_top
    // rises only afterwards, and a rejected argument leaves the stack as it was.
    Matrix_Multiply(g_stack[g_top + 1], ReadMatrix(array), g_stack[g_top]);
    ++g_top;
}

// Popping at the base is not an error: g_top goes to -1, is put back to 0, and the base becomes
// identity, discarding anything matrix_stack_set had stored there.
void F_StackPop(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    if (--g_top < 0) {
        g_top = 0;
        g_stack[0] = Matrix_Identity();
    }
}

// Overwrites the top without multiplying and without changing the depth. On an empty stack this
// replaces the base matrix, and matrix_stack_is_empty still returns 1.
void F_StackSet(RValue*, VVObjectBase*, VVObjectBase*, int32_t argc, RValue* args) {
    RValueArray* array = argc == 1 ? ArrayOf(&args[0]) : nullptr;
    if (!array) {
        Error_Report("matrix_stack_set() - expects matrix");
        return;
    }
    if (array->Length() != 16) {
        Error_Report("matrix_stack_set() - Illegal matrix");
        return;
    }
    g_stack[g_top] = ReadMatrix(array);
}

// Resetting slot 0 is enough, because a push writes each higher slot before g_top reaches it.
void F_StackClear(RValue*, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    g_top = 0;
    g_stack[0] = Matrix_Identity();
}

void F_StackTop(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    ReturnMatrix(result, g_stack[g_top]);
}

// Empty means that no push is outstanding; the base matrix is still there, so matrix_stack_top has
// a matrix to return.
void F_StackIsEmpty(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue*) {
    RealResult(result, g_top == 0 ? 1 : 0);
}

// Two handlers accept more arguments than the number in their row: matrix_transform_vertex takes
// an optional w and matrix_stack_push an optional matrix, so both inspect argc themselves.
const BuiltinFunction kRows[] = {
    {"matrix_get", F_MatrixGet, 1},
    {"matrix_set", F_MatrixSet, 2},
    {"matrix_build_identity", F_MatrixBuildIdentity, 0},
    {"matrix_build", F_MatrixBuild, 9},
    {"matrix_build_lookat", F_MatrixBuildLookAt, 9},
    {"matrix_build_projection_ortho", F_MatrixBuildOrtho, 4},
    {"matrix_build_projection_perspective", F_MatrixBuildPerspective, 4},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4},
    {"matrix_multiply", F_MatrixMultiply, 2},
    {"matrix_transform_vertex", F_MatrixTransformVertex, 4},
    {"matrix_stack_push", F_StackPush, 0},
    {"matrix_stack_pop", F_StackPop, 0},
    {"matrix_stack_set", F_StackSet, 1},
    {"matrix_stack_clear", F_StackClear, 0},
    {"matrix_stack_top", F_StackTop, 0},
    {"matrix_stack_is_empty", F_StackIsEmpty, 0},
};

} // namespace

// Besides adding the rows, this puts the stack in its starting state. The base must be identity
// before the first push, since a pushed matrix is multiplied by it.
void MatrixBuiltins_AddRows() {
    Function_AddRows(kRows);
    g_top = 0;
    g_stack[0] = Matrix_Identity();
}
