// 4x4 matrices in the device's convention: row-major, row vectors (v * M), left-handed view
// space with depth from 0 to 1.
#pragma once

struct Vector3 {
    float x;
    float y;
    float z;
};

struct Matrix {
    float m[4][4];
};

// Orthographic projection of a width x height box centred on the axis, depth near..far.
Matrix Matrix_BuildOrtho(float width, float height, float nearPlane, float farPlane);
// View from the eye towards the target with the up direction.
Matrix Matrix_BuildLookAt(const Vector3& eye, const Vector3& target, const Vector3& up);
// Transforms a point (w = 1); the result's w is written to the last argument.
Vector3 Matrix_TransformPoint(const Matrix& matrix, const Vector3& point, float* w = nullptr);
