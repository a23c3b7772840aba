// The point and rectangle test built-ins: point_in_rectangle, point_in_circle,
// point_in_triangle, rectangle_in_rectangle, rectangle_in_circle and rectangle_in_triangle.
// The rectangle tests answer 0 (apart), 1 (source inside) or 2 (overlapping).
#include "runner/lib/maths/point_tests.h"

#include "runner/code/builtins/arguments.h"
#include "runner/code/builtins/builtin_args.h"
#include "runner/code/builtins/builtin_registry.h"

#include <algorithm>
#include <cmath>

namespace {

// Answers whether points and rectangles lie inside or touch other shapes, for script calls that
// pass plain coordinates. Each handler reads its coordinates, tests them and stores a number. The
// triangle tests rest on Point_InTriangle, and the rectangle against triangle test falls back on
// Separated, which compares the shadows that Polygon_ProjectOnAxis finds on several axes. The
// tests treat edges differently, so a shape that merely touches can count as a hit in one and a
// miss in another. No state is kept between calls.
struct PointF {
    float x, y;
};

bool InRectangle(float px, float py, float x1, float y1, float x2, float y2) {
    // All four edges count as inside. The corners must be given as least and greatest; with x1 >
    // x2 or y1 > y2 no point can pass.
    return x1 <= px && px <= x2 && y1 <= py && py <= y2;
}

// The least and greatest dot product of the points with the axis.
void Polygon_ProjectOnAxis(const PointF* points, int count, PointF axis, float* least,
                           float* greatest) {
    *least = *greatest = points[0].x * axis.x + points[0].y * axis.y;
    // Starts at 1 because point 0 has already set both bounds, so count must be at least 1.
    for (int i = 1; i < count; ++i) {
        float d = points[i].x * axis.x + points[i].y * axis.y;
        *least = std::min(*least, d);
        *greatest = std::max(*greatest, d);
    }
}

// Separating axes (0, 1), (1, 0) and the triangle's edge normals; touching counts as apart.
bool Separated(const PointF* triangle, const PointF* rectangle) {
    // The first two axes are the normals of the rectangle's sides, which works because its sides
    // are parallel to x and y. The loop fills the other three.
    PointF axes[5] = {{0, 1}, {1, 0}};
    for (int e = 0; e < 3; ++e) {
        // The remainder closes the outline: edge 2 runs from corner 2 back to corner 0.
        PointF a = triangle[e], b = triangle[(e + 1) % 3];
        // Turns the edge by a right angle: (4, 0) becomes (0, 4). The length does not matter,
        // since both shapes are projected on the same axis.
        axes[2 + e] = {-(b.y - a.y), b.x - a.x};
    }
    for (PointF axis : axes) {
        float triangleLeast, triangleGreatest, rectangleLeast, rectangleGreatest;
        Polygon_ProjectOnAxis(triangle, 3, axis, &triangleLeast, &triangleGreatest);
        Polygon_ProjectOnAxis(rectangle, 4, axis, &rectangleLeast, &rectangleGreatest);
        // One axis on which the ranges do not overlap is enough to prove that two convex shapes
        // are apart, so the search can stop here.
        if (triangleLeast >= rectangleGreatest || rectangleLeast >= triangleGreatest) return true;
    }
    // For a triangle and a rectangle these five axes are all that need testing, so overlap on each
    // means the shapes meet.
    return false;
}

void F_point_in_rectangle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float px = Arg_GetFloat(args, 0), py = Arg_GetFloat(args, 1);
    float x1 = Arg_GetFloat(args, 2), y1 = Arg_GetFloat(args, 3);
    float x2 = Arg_GetFloat(args, 4), y2 = Arg_GetFloat(args, 5);
    Result_SetReal(result, InRectangle(px, py, x1, y1, x2, y2) ? 1 : 0);
}

void F_point_in_circle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float px = Arg_GetFloat(args, 0), py = Arg_GetFloat(args, 1);
    float cx = Arg_GetFloat(args, 2), cy = Arg_GetFloat(args, 3);
    float radius = Arg_GetFloat(args, 4);
    float dx = px - cx, dy = py - cy;
    // A point exactly on the rim counts as inside, and a negative radius never matches.
    Result_SetReal(result, std::sqrt(dx * dx + dy * dy) <= radius ? 1 : 0);
}

void F_point_in_triangle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = Arg_GetReal(args, i);
    // These coordinates stay double, while the rectangle and circle point tests use float.
    Result_SetReal(result,
                   Point_InTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0);
}

void F_rectangle_in_rectangle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float v[8];
    for (int i = 0; i < 8; ++i)
        v[i] = Arg_GetFloat(args, i);
    // Sorting each pair lets scripts name any two opposite corners, in either order.
    float sx1 = std::min(v[0], v[2]), sx2 = std::max(v[0], v[2]);
    float sy1 = std::min(v[1], v[3]), sy2 = std::max(v[1], v[3]);
    float dx1 = std::min(v[4], v[6]), dx2 = std::max(v[4], v[6]);
    float dy1 = std::min(v[5], v[7]), dy2 = std::max(v[5], v[7]);
    double answer = 0;
    // Tested before the overlap, since a source that lies inside also passes that test. Both
    // include the edges: x ranges 0..2 and 2..4 that share a y range answer 2.
    if (dx1 <= sx1 && sx2 <= dx2 && dy1 <= sy1 && sy2 <= dy2)
        answer = 1;
    else if (sx1 <= dx2 && dx1 <= sx2 && sy1 <= dy2 && dy1 <= sy2)
        answer = 2;
    Result_SetReal(result, answer);
}

void F_rectangle_in_circle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    float sx1 = Arg_GetFloat(args, 0), sy1 = Arg_GetFloat(args, 1);
    float sx2 = Arg_GetFloat(args, 2), sy2 = Arg_GetFloat(args, 3);
    float cx = Arg_GetFloat(args, 4), cy = Arg_GetFloat(args, 5);
    float radius = Arg_GetFloat(args, 6);
    // Distances are compared squared, which saves the square roots and makes the sign of the
    // radius irrelevant.
    float r2 = radius * radius;
    auto distance2 = [cx, cy](float x, float y) {
        return (x - cx) * (x - cx) + (y - cy) * (y - cy);
    };
    // Clamping the centre into the rectangle gives its closest point: for x from 0 to 10 and cx =
    // 15 that is 10. This needs sx1 <= sx2 and sy1 <= sy2, as the corners are not sorted here.
    float nearestX = std::min(sx2, std::max(sx1, cx));
    float nearestY = std::min(sy2, std::max(sy1, cy));
    double answer = 0;
    if (!(distance2(nearestX, nearestY) > r2)) {
        // A circle is convex, so four corners inside it mean the whole rectangle is inside.
        bool allInside = distance2(sx1, sy1) <= r2 && distance2(sx2, sy1) <= r2 &&
                         distance2(sx2, sy2) <= r2 && distance2(sx1, sy2) <= r2;
        answer = allInside ? 1 : 2;
    }
    Result_SetReal(result, answer);
}

void F_rectangle_in_triangle(RValue* result, VVObjectBase*, VVObjectBase*, int32_t, RValue* args) {
    double v[10];
    for (int i = 0; i < 10; ++i)
        v[i] = Arg_GetReal(args, i);
    // The corners go round the outline, built from two opposite ones.
    double corners[4][2] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}};
    int inside = 0;
    for (auto& c : corners)
        if (Point_InTriangle(c[0], c[1], v[4], v[5], v[6], v[7], v[8], v[9])) ++inside;
    double answer;
    // A triangle is convex, so it holds the whole rectangle once it holds all four corners.
    if (inside == 4) {
        answer = 1;
    } else if (inside > 0) {
        answer = 2;
    } else {
        // No corner inside does not yet mean apart: the triangle may lie within the rectangle or
        // cross it between corners. Only the separating axes can tell.
        PointF triangle[3], rectangle[4];
        for (int i = 0; i < 3; ++i)
            triangle[i] = {static_cast<float>(v[4 + 2 * i]), static_cast<float>(v[5 + 2 * i])};
        for (int i = 0; i < 4; ++i)
            rectangle[i] = {static_cast<float>(corners[i][0]), static_cast<float>(corners[i][1])};
        answer = Separated(triangle, rectangle) ? 0 : 2;
    }
    Result_SetReal(result, answer);
}

const BuiltinFunction kRows[] = {
    {"point_in_rectangle", Builtin_Fixed<6, F_point_in_rectangle>, 6},
    {"point_in_circle", Builtin_Fixed<5, F_point_in_circle>, 5},
    {"point_in_triangle", Builtin_Fixed<8, F_point_in_triangle>, 8},
    {"rectangle_in_rectangle", Builtin_Fixed<8, F_rectangle_in_rectangle>, 8},
    {"rectangle_in_circle", Builtin_Fixed<7, F_rectangle_in_circle>, 7},
    {"rectangle_in_triangle", Builtin_Fixed<10, F_rectangle_in_triangle>, 10},
};

} // namespace

bool Point_InTriangle(double px, double py, double x1, double y1, double x2, double y2, double x3,
                      double y3) {
    // Writes the point as corner 1 plus v times side a plus u times side b, and solves for u and v
    // with dot products. This works for either winding of the corners.
    double ax = x2 - x1, ay = y2 - y1;
    double bx = x3 - x1, by = y3 - y1;
    double qx = px - x1, qy = py - y1;
    double aa = ax * ax + ay * ay, ab = ax * bx + ay * by, bb = bx * bx + by * by;
    double ap = ax * qx + ay * qy, bp = bx * qx + by * qy;
    // A triangle without area makes the divisor 0; u and v then come out infinite or NaN and the
    // final test fails.
    double inv = 1.0 / (aa * bb - ab * ab);
    double u = (aa * bp - ap * ab) * inv;
    double v = (bb * ap - ab * bp) * inv;
    // The two sides that meet at corner 1 count as inside, the third does not. In the triangle (0,
    // 0), (4, 0), (0, 4) the point (1, 1) gives u = v = 0.25 and is inside, while (2, 2) gives 0.5
    // + 0.5 = 1 and is not.
    return u >= 0 && v >= 0 && u + v < 1;
}

void PointTests_AddRows() {
    Function_AddRows(kRows);
}
