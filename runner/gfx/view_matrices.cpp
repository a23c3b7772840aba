// Stored matrices and the orthographic view.
#include "runner/gfx/view_matrices.h"

#include <cmath>

namespace {

// Keeps one matrix per MatrixKind, each an identity at start, and fills the view and projection
// for a flat room area. GR_SetOrthoView stores both through GR_SetMatrix and then raises the flag
// that GR_MatricesSet reports; GR_SetMatrix alone does not raise it. The world matrix is left as
// it was.
constexpr float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
constexpr float kEyeDistance = 16000.0f;
constexpr float kNearPlane = 1.0f;
// With the eye at z = -16000, planes 1 and 32000 keep depths from z = -15999 to 16000.
constexpr float kFarPlane = 32000.0f;
constexpr double kPi = 3.14159265358979323846;

Matrix Identity() {
    Matrix out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[row][column] = kIdentity[row][column];
    return out;
}

Matrix g_matrices[3] = {Identity(), Identity(), Identity()};
bool g_matricesSet = false;
float g_flipSign = 1.0f;

} // namespace

void GR_SetMatrix(MatrixKind which, const Matrix& matrix) {
    g_matrices[which] = matrix;
}

const Matrix& GR_GetMatrix(MatrixKind which) {
    return g_matrices[which];
}

bool GR_MatricesSet() {
    return g_matricesSet;
}

void GR_SetRenderTargetFlipSign(float sign) {
    g_flipSign = sign;
}

void GR_SetOrthoView(float x, float y, float width, float height, float angle) {
    const float centreX = x + width / 2.0f;
    const float centreY = y + height / 2.0f;
    // An angle of 90 gives -pi/2 and so the up vector (1, 0, 0).
    const double radians = -angle * kPi / 180.0;
    const Vector3 up = {static_cast<float>(-std::sin(radians)),
                        static_cast<float>(std::cos(radians)), 0.0f};
    GR_SetMatrix(MATRIX_VIEW, Matrix_BuildLookAt({centreX, centreY, -kEyeDistance},
                                                 {centreX, centreY, 0.0f}, up));
    // The flip sign is read here, so a later change of it counts only from the next call.
    GR_SetMatrix(MATRIX_PROJECTION,
                 Matrix_BuildOrtho(width, -height * g_flipSign, kNearPlane, kFarPlane));
    g_matricesSet = true;
}
