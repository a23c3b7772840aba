// Maths built-ins of plane and space geometry: distances, directions, lengthdir, angle
// difference and dot products. The float rows compute wholly in single precision.
#include "runner/code/builtins/builtin_registry.h"
#include "runner/lib/maths/maths.h"
#include "runner/lib/maths/maths_rows.h"

#include <cmath>

namespace {

// Reads the script's numbers from args, works out one measure and writes it to result as a real.
// The direction and lengthdir handlers only unpack their arguments and call the Math_ functions at
// the end, so scripts and direct callers get the same formula. Angles are in degrees with 0 along
// positive x and 90 along negative y, which is why the y parts change sign on the way in and out.
// Nothing is kept between calls, so the handlers can run in any order.
constexpr float kPiF = 3.1415927f;

// Snaps v to its integer part when the fraction is below 0.0001 in magnitude.
float SnapToInteger(float v) {
    // modf cuts toward zero, so 5.00003 becomes 5, while 4.99997 has the fraction 0.99997 and
    // stays as it is.
    float whole;
    float fraction = std::modf(v, &whole);
    return std::fabs(fraction) < 0.0001f ? whole : v;
}

float DegreesToRadiansF(float degrees) {
    return degrees * kPiF / 180.0f;
}

void F_point_distance(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    float dx = x2 - x1, dy = y2 - y1;
    // The float overload of sqrt is used, and the value is widened only when it is stored. From
    // (0, 0) to (3, 4) the result is sqrt(16 + 9) = 5.
    Result_SetReal(result, std::sqrt(dy * dy + dx * dx));
}

void F_point_distance_3d(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), z1 = Arg_GetFloat(args, 2);
    float x2 = Arg_GetFloat(args, 3), y2 = Arg_GetFloat(args, 4), z2 = Arg_GetFloat(args, 5);
    float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    // The grouping fixes the order of the single-precision additions; another order could change
    // the last bits.
    Result_SetReal(result, std::sqrt((dy * dy + dx * dx) + dz * dz));
}

void F_point_direction(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    Result_SetReal(result, Math_PointDirection(x1, y1, x2, y2));
}

void F_lengthdir_x(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float length = Arg_GetFloat(args, 0);
    float direction = Arg_GetFloat(args, 1);
    Result_SetReal(result, Math_LengthDirX(length, direction));
}

void F_lengthdir_y(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float length = Arg_GetFloat(args, 0);
    float direction = Arg_GetFloat(args, 1);
    Result_SetReal(result, Math_LengthDirY(length, direction));
}

void F_angle_difference(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float a = Arg_GetFloat(args, 0);
    float b = Arg_GetFloat(args, 1);
    // The inner fmod brings the difference between -360 and 360, adding 540 makes it positive, and
    // the outer fmod and the final subtraction bring it into [-180, 180). For a = 10 and b = 350:
    // -340 + 540 = 200, then 200 - 180 = 20. A difference of exactly 180 comes out as -180.
    Result_SetReal(result, std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f);
}

void F_dot_product(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1);
    double x2 = Arg_GetReal(args, 2), y2 = Arg_GetReal(args, 3);
    // Read and computed in double, unlike the normalised forms below, which use float.
    Result_SetReal(result, x1 * x2 + y1 * y2);
}

void F_dot_product_3d(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double x1 = Arg_GetReal(args, 0), y1 = Arg_GetReal(args, 1), z1 = Arg_GetReal(args, 2);
    double x2 = Arg_GetReal(args, 3), y2 = Arg_GetReal(args, 4), z2 = Arg_GetReal(args, 5);
    Result_SetReal(result, (x1 * x2 + y1 * y2) + z1 * z2);
}

// A zero vector divides by zero: the result is not finite and no error is raised.
void F_dot_product_normalised(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1);
    float x2 = Arg_GetFloat(args, 2), y2 = Arg_GetFloat(args, 3);
    float length1 = std::sqrt(x1 * x1 + y1 * y1);
    float length2 = std::sqrt(x2 * x2 + y2 * y2);
    // Dividing by both lengths leaves the cosine of the angle between the vectors: (1, 0) and (5,
    // 0) give 5 / (5 * 1) = 1.
    Result_SetReal(result, (x1 * x2 + y1 * y2) / (length2 * length1));
}

void F_dot_product_3d_normalised(RValue* result, VVObjectBase*, VVObjectBase*, int32_t,
                                 RValue* args) {
    float x1 = Arg_GetFloat(args, 0), y1 = Arg_GetFloat(args, 1), z1 = Arg_GetFloat(args, 2);
    float x2 = Arg_GetFloat(args, 3), y2 = Arg_GetFloat(args, 4), z2 = Arg_GetFloat(args, 5);
    float length1 = std::sqrt((x1 * x1 + y1 * y1) + z1 * z1);
    float length2 = std::sqrt((x2 * x2 + y2 * y2) + z2 * z2);
    Result_SetReal(result, ((x1 * x2 + y1 * y2) + z1 * z2) / (length2 * length1));
}

// The British and American spellings share one handler, so a change to it reaches both names.
const BuiltinFunction kRows[] = {
    {"point_distance", Builtin_Fixed<4, F_point_distance>, 4},
    {"point_distance_3d", Builtin_Fixed<6, F_point_distance_3d>, 6},
    {"point_direction", Builtin_Fixed<4, F_point_direction>, 4},
    {"lengthdir_x", Builtin_Fixed<2, F_lengthdir_x>, 2},
    {"lengthdir_y", Builtin_Fixed<2, F_lengthdir_y>, 2},
    {"angle_difference", Builtin_Fixed<2, F_angle_difference>, 2},
    {"dot_product", Builtin_Fixed<4, F_dot_product>, 4},
    {"dot_product_3d", Builtin_Fixed<6, F_dot_product_3d>, 6},
    {"dot_product_normalised", Builtin_Fixed<4, F_dot_product_normalised>, 4},
    {"dot_product_normalized", Builtin_Fixed<4, F_dot_product_normalised>, 4},
    {"dot_product_3d_normalised", Builtin_Fixed<6, F_dot_product_3d_normalised>, 6},
    {"dot_product_3d_normalized", Builtin_Fixed<6, F_dot_product_3d_normalised>, 6},
};

} // namespace

float Math_PointDirection(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1;
    float dy = y2 - y1;
    if (dx != 0.0f) { // NaN included
        // atan2 gives -180 to 180 degrees, growing toward positive y, which is the opposite turn
        // to the one scripts use.
        float a = std::atan2(dy, dx) * 180.0f / kPiF;
        // Reverses the turn and keeps the answer within a full circle. A step of (1, -1) has a =
        // -45 and gives 45; a step of (1, 1) has a = 45 and gives 315. Including 0 in the first
        // case makes straight along positive x come out as 0 and not 360.
        return a <= 0.0f ? -a : 360.0f - a;
    }
    // Vertical steps get exact answers with no rounding from kPiF. Two equal points fall through
    // to 0.
    if (dy > 0.0f) return 270.0f;
    if (dy < 0.0f) return 90.0f;
    return 0.0f;
}

float Math_LengthDirX(float length, float direction) {
    // The float cosine of 90 degrees is not exactly 0; snapping removes that residue, so length 10
    // at direction 90 gives 0.
    return SnapToInteger(length * std::cos(DegreesToRadiansF(direction)));
}

float Math_LengthDirY(float length, float direction) {
    // The minus matches Math_PointDirection, where negative y is 90 degrees: length 10 at
    // direction 90 gives -10.
    return SnapToInteger(-(length * std::sin(DegreesToRadiansF(direction))));
}

void MathGeometry_AddRows() {
    Function_AddRows(kRows);
}
