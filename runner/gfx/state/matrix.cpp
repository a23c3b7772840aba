// The matrix library: products, inverse, and the view and projection builders.
#include "runner/gfx/state/matrix.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

Vector3 Subtract(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector3 Cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A zero vector comes back unchanged instead of being divided by 0, which keeps NaN out of the
// view matrix.
Vector3 Normalise(const Vector3& v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0 ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

Matrix Zero() {
    return Matrix{};
}

// The projections share their validity test and their depth rows.
bool Degenerate(float a, float b, float nearPlane, float farPlane) {
    return a == 0 || b == 0 || nearPlane == farPlane;
}

// Sets w to the view-space z, so the later divide maps near to 0 and far to 1. With near 1 and far
// 5 the terms are 1.25 and -1.25: z = 1 gives 0 / 1 = 0, and z = 5 gives 5 / 5 = 1. The matrix
// must be zeroed first, since m[3][3] has to be 0 and isn't written here.
void PerspectiveDepth(Matrix& out, float nearPlane, float farPlane) {
    out.m[2][2] = farPlane / (farPlane - nearPlane);
    out.m[2][3] = 1.0f;
    out.m[3][2] = -nearPlane * farPlane / (farPlane - nearPlane);
}

} // namespace

Matrix Matrix_Identity() {
    Matrix out = Zero();
    for (int i = 0; i < 4; ++i)
        out.m[i][i] = 1.0f;
    return out;
}

// Each result goes straight into out while a and b are still being read, which is why out can't
// share storage with either. With row vectors the product applies a first, then b.
void Matrix_Multiply(Matrix& out, const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                          a.m[r][3] * b.m[3][c];
}

Matrix& Matrix_MultiplyCopy(Matrix& out, const Matrix& a, const Matrix& b) {
    for (int r = 0; r < 4; ++r) {
        // Saving the row of a before writing lets out be the same matrix as a. Rows of b are read
        // again for each row of the result, so out can't be b.
        const float row[4] = {a.m[r][0], a.m[r][1], a.m[r][2], a.m[r][3]};
        for (int c = 0; c < 4; ++c)
            out.m[r][c] =
                row[0] * b.m[0][c] + row[1] * b.m[1][c] + row[2] * b.m[2][c] + row[3] * b.m[3][c];
    }
    return out;
}

// Builds the transposed cofactors in inv while m still points at the matrix itself, so nothing may
// be written back until all 16 terms and the determinant are done. For a diagonal of 2, 2, 2, 1
// the determinant is 8 and inv[0] is 4, giving 0.5.
bool Matrix_Inverse(Matrix& matrix) {
    const float* m = &matrix.m[0][0];
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] +
             m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
             m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] +
             m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
              m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
             m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] +
             m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] -
             m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] +
              m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] -
             m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] +
              m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] -
              m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] -
             m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    // The first row times the first column of inv gives the determinant without further products
    // of three. Only an exact 0 is refused; a tiny determinant still inverts, with very large
    // results.
    const float determinant = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    if (determinant == 0) return false;
    const float scale = 1.0f / determinant;
    float* out = &matrix.m[0][0];
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] * scale;
    return true;
}

// The axes form the columns of the rotation part, and row 3 moves the eye to the origin. With the
// eye at (0, 0, -10), the target at the origin and up (0, 1, 0), the axes are x, y and z and
// m[3][2] is 10, so the target lies 10 in front. If eye equals target, or up is parallel to the
// view direction, some axes stay zero.
void Matrix_BuildLookAt(Matrix& out, const Vector3& eye, const Vector3& target, const Vector3& up) {
    const Vector3 f = Normalise(Subtract(target, eye));
    // The order of the factors sets the handedness: up x f points right in a left-handed space,
    // and swapping them would mirror the view. The second product then makes u perpendicular to
    // both, even when up was tilted.
    const Vector3 s = Normalise(Cross(Normalise(up), f));
    const Vector3 u = Normalise(Cross(f, s));
    out = Zero();
    const Vector3 axes[3] = {s, u, f};
    for (int column = 0; column < 3; ++column) {
        out.m[0][column] = axes[column].x;
        out.m[1][column] = axes[column].y;
        out.m[2][column] = axes[column].z;
        out.m[3][column] = -Dot(axes[column], eye);
    }
    out.m[3][3] = 1.0f;
}

// Width 640 scales x by 2 / 640, so x = 320 lands on 1. Depth is (z - near) / (far - near), split
// between m[2][2] and m[3][2], and w stays 1.
void Matrix_BuildOrtho(Matrix& out, float width, float height, float nearPlane, float farPlane) {
    if (Degenerate(width, height, nearPlane, farPlane)) {
        out = Matrix_Identity();
        return;
    }
    out = Zero();
    out.m[0][0] = 2.0f / width;
    out.m[1][1] = 2.0f / height;
    out.m[2][2] = 1.0f / (farPlane - nearPlane);
    out.m[3][2] = nearPlane / (nearPlane - farPlane);
    out.m[3][3] = 1.0f;
}

void Matrix_BuildPerspective(Matrix& out, float width, float height, float nearPlane,
                             float farPlane) {
    if (Degenerate(width, height, nearPlane, farPlane)) {
        out = Matrix_Identity();
        return;
    }
    out = Zero();
    // The factor near cancels against w, which equals near on the near plane: x = width / 2 there
    // becomes near / near = 1.
    out.m[0][0] = 2.0f * nearPlane / width;
    out.m[1][1] = 2.0f * nearPlane / height;
    PerspectiveDepth(out, nearPlane, farPlane);
}

void Matrix_BuildPerspectiveFOV(Matrix& out, float fov, float aspect, float nearPlane,
                                float farPlane) {
    if (Degenerate(fov, aspect, nearPlane, farPlane)) {
        out = Matrix_Identity();
        return;
    }
    // Half the angle is used because the field of view spans both sides of the axis. An angle of
    // pi / 2 gives t = 1 and a y scale of 1; an aspect of 2 then halves the x scale.
    const float t = std::tan(fov / 2.0f);
    out = Zero();
    out.m[1][1] = 1.0f / t;
    out.m[0][0] = (1.0f / t) / aspect;
    PerspectiveDepth(out, nearPlane, farPlane);
}

// With row vectors a positive angle turns +x towards -y: at 90 degrees (1, 0, 0) becomes (0, -1,
// 0), up to rounding.
void Matrix_BuildRotationZ(Matrix& out, float degrees) {
    const float a = degrees * kDegreesToRadians;
    out = Zero();
    out.m[0][0] = std::cos(a);
    out.m[0][1] = -std::sin(a);
    out.m[1][0] = std::sin(a);
    out.m[1][1] = std::cos(a);
    out.m[2][2] = 1.0f;
    out.m[3][3] = 1.0f;
}

// The result isn't divided by w; after a perspective matrix the caller has to do that, using the w
// handed back. A null w is skipped.
Vector3 Matrix_TransformPoint(const Matrix& matrix, const Vector3& point, float* w) {
    const float in[4] = {point.x, point.y, point.z, 1.0f};
    float out[4] = {};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[column] += in[row] * matrix.m[row][column];
    if (w) *w = out[3];
    return {out[0], out[1], out[2]};
}
