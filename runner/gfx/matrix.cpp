// Matrix builders and the point transform.
#include "runner/gfx/matrix.h"

#include <cmath>

namespace {

// Builds orthographic and look-at matrices and multiplies points by them. The look-at builder gets
// its axes from the vector helpers, of which Normalise hands back a zero vector unchanged instead
// of dividing by zero. Nothing is kept between calls.
Vector3 Subtract(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector3 Normalise(const Vector3& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0 ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

} // namespace

Matrix Matrix_BuildOrtho(float width, float height, float nearPlane, float farPlane) {
    Matrix out = {};
    out.m[0][0] = 2.0f / width;
    out.m[1][1] = 2.0f / height;
    // Near maps to 0 and far to 1, so the two must differ: with near 1 and far 101, z = 101 gives
    // 1.01 - 0.01 = 1.
    out.m[2][2] = 1.0f / (farPlane - nearPlane);
    out.m[3][2] = nearPlane / (nearPlane - farPlane);
    out.m[3][3] = 1.0f;
    return out;
}

Matrix Matrix_BuildLookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    const Vector3 z = Normalise(Subtract(target, eye));
    // An up vector parallel to the view gives a zero cross product, and x and y then stay zero
    // axes.
    const Vector3 x = Normalise(Cross(up, z));
    const Vector3 y = Cross(z, x);
    Matrix out = {};
    const Vector3 axes[3] = {x, y, z};
    for (int column = 0; column < 3; ++column) {
        out.m[0][column] = axes[column].x;
        out.m[1][column] = axes[column].y;
        out.m[2][column] = axes[column].z;
        // Moves the eye to the origin: an eye at z = -10 looking along +z gets +10 here.
        out.m[3][column] = -Dot(axes[column], eye);
    }
    out.m[3][3] = 1.0f;
    return out;
}

Vector3 Matrix_TransformPoint(const Matrix& matrix, const Vector3& point, float* w) {
    const float in[4] = {point.x, point.y, point.z, 1.0f};
    float out[4] = {};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[column] += in[row] * matrix.m[row][column];
    // The point is returned undivided; w is there for callers that need the perspective divide.
    if (w) *w = out[3];
    return {out[0], out[1], out[2]};
}
