// The orthographic view of a room area: where its corners, centre and depths land in clip
// space, the flip of the render target, and a turned view.
#include "runner/gfx/view_matrices.h"

#include <gtest/gtest.h>

namespace {

// Clip-space position of a room point through the stored view and projection.
Vector3 Clip(const Vector3& point) {
    const Vector3 view = Matrix_TransformPoint(GR_GetMatrix(MATRIX_VIEW), point);
    float w = 0;
    const Vector3 clip = Matrix_TransformPoint(GR_GetMatrix(MATRIX_PROJECTION), view, &w);
    EXPECT_FLOAT_EQ(w, 1.0f);
    return clip;
}

void ExpectNear(const Vector3& actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-5f);
    EXPECT_NEAR(actual.y, y, 1e-5f);
}

TEST(OrthoView, RoomAreaFillsClipSpaceWithYDown) {
    GR_SetRenderTargetFlipSign(1.0f);
    GR_SetOrthoView(100, 50, 640, 480, 0);
    EXPECT_TRUE(GR_MatricesSet());
    ExpectNear(Clip({100, 50, 0}), -1, 1);
    ExpectNear(Clip({740, 530, 0}), 1, -1);
    ExpectNear(Clip({420, 290, 0}), 0, 0);
    ExpectNear(Clip({740, 50, 0}), 1, 1);
    // Depth: 1 in front of the eye is 0, 32000 from it is 1.
    EXPECT_NEAR(Clip({0, 0, -15999}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Clip({0, 0, 16000}).z, 1.0f, 1e-6f);
    EXPECT_NEAR(Clip({0, 0, 0}).z, 15999.0f / 31999.0f, 1e-6f);

    GR_SetRenderTargetFlipSign(-1.0f);
    GR_SetOrthoView(100, 50, 640, 480, 0);
    ExpectNear(Clip({100, 50, 0}), -1, -1);
    GR_SetRenderTargetFlipSign(1.0f);
}

TEST(OrthoView, AngleTurnsTheUpDirection) {
    GR_SetOrthoView(0, 0, 480, 480, 90);
    ExpectNear(Clip({240, 240, 0}), 0, 0);
    ExpectNear(Clip({480, 240, 0}), 0, -1);
    ExpectNear(Clip({240, 0, 0}), 1, 0);
    GR_SetOrthoView(0, 0, 480, 480, 180);
    ExpectNear(Clip({0, 0, 0}), 1, -1);
}

} // namespace
