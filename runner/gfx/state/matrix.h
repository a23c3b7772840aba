// 4x4 matrices in the device's convention: 16 floats row by row, row vectors (v * M) with the
// translation in row 3, left-handed view space with depth from 0 to 1.
#pragma once

struct Vector3 {
    float x;
    float y;
    float z;
};

struct Matrix {
    float m[4][4];
};

// The identity.
Matrix Matrix_Identity();
// out = a * b; out must be neither a nor b.
void Matrix_Multiply(Matrix& out, const Matrix& a, const Matrix& b);
// out = a * b; out may be a, not b. Returns out.
Matrix& Matrix_MultiplyCopy(Matrix& out, const Matrix& a, const Matrix& b);
// Inverts in place by cofactors; a singular matrix is left as it was and gives false.
bool Matrix_Inverse(Matrix& m);
// View from the eye towards the target with the up direction.
void Matrix_BuildLookAt(Matrix& out, const Vector3& eye, const Vector3& target, const Vector3& up);
// Orthographic projection of a width x height box centred on the axis, depth near..far; the
// identity when a side is 0 or near equals far.
void Matrix_BuildOrtho(Matrix& out, float width, float height, float nearPlane, float farPlane);
// Perspective projection whose near plane is width x height.
void Matrix_BuildPerspective(Matrix& out, float width, float height, float nearPlane,
                             float farPlane);
// Perspective projection from a vertical field of view in radians and an aspect ratio.
void Matrix_BuildPerspectiveFOV(Matrix& out, float fov, float aspect, float nearPlane,
                                float farPlane);
// Rotation about z by degrees.
void Matrix_BuildRotationZ(Matrix& out, float degrees);
// Transforms a point (w = 1); the result's w is written to the last argument.
Vector3 Matrix_TransformPoint(const Matrix& matrix, const Vector3& point, float* w = nullptr);
