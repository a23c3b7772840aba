// The transform state: the 2D view of an area with y growing downward, its culling bounds
// (also turned), the derived matrices, the drawing size and the frustum planes.
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "tests/gfx/gfx_fixture.h"

#include <cstring>

namespace {

using ViewMatrices = GfxTest;

// Clip-space position of a world point through the stored world-view-projection.
Vector3 Clip(const Vector3& point) {
    Matrix wvp;
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    float w = 0;
    const Vector3 clip = Matrix_TransformPoint(wvp, point, &w);
    // A w of 1 means that no perspective division is involved, so x and y compare directly with
    // the -1 to 1 range of the target. This helper therefore suits only orthographic views.
    EXPECT_FLOAT_EQ(w, 1.0f);
    return clip;
}

void ExpectClip(const Vector3& point, float x, float y) {
    const Vector3 clip = Clip(point);
    EXPECT_NEAR(clip.x, x, 1e-5f) << point.x << "," << point.y;
    EXPECT_NEAR(clip.y, y, 1e-5f) << point.x << "," << point.y;
}

void ExpectBounds(float left, float top, float right, float bottom) {
    EXPECT_NEAR(g_ViewBounds.left, left, 1e-3f);
    EXPECT_NEAR(g_ViewBounds.top, top, 1e-3f);
    EXPECT_NEAR(g_ViewBounds.right, right, 1e-3f);
    EXPECT_NEAR(g_ViewBounds.bottom, bottom, 1e-3f);
}

TEST_F(ViewMatrices, TheTwoDimensionalViewPutsTheAreaOnTheTargetWithYDown) {
    Init();
    GR_SetViewArea2D(0, 0, 640, 480, 0);
    // The area's top left corner goes to clip (-1, 1): y grows downward in the world but upward in
    // clip space.
    ExpectClip({0, 0, 0}, -1, 1);
    ExpectClip({640, 480, 0}, 1, -1);
    ExpectClip({320, 240, 0}, 0, 0);
    // The depth range starts 1 in front of an eye at z = -16000 and ends 32000 in front of it, so
    // depth 0 lies at -15999 and depth 1 at 16000.
    EXPECT_NEAR(Clip({0, 0, -15999}).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Clip({0, 0, 16000}).z, 1.0f, 1e-6f);
    // The culling bounds reach 0.999 beyond the area on each side.
    ExpectBounds(-0.999f, -0.999f, 640.999f, 480.999f);
    EXPECT_TRUE(g_Projection2D.orthographic);
    EXPECT_EQ(g_Projection2D.farPlane, 32000.0f);

    // Turned by 90 degrees: the bounds swap width and height about the same centre.
    GR_SetViewArea2D(100, 50, 640, 480, 90);
    // The centre is (100 + 320, 50 + 240) = (420, 290). With the half sizes swapped, x runs from
    // 420 - 240 to 420 + 240 and y from 290 - 320 to 290 + 320. The turned bounds carry no 0.999
    // margin.
    ExpectBounds(180, -30, 660, 610);
    ExpectClip({420, 290, 0}, 0, 0);
}

TEST_F(ViewMatrices, TheAreaShownIsReadBackFromViewAndProjection) {
    Init();
    Matrix view, projection;
    Matrix_BuildLookAt(view, {420, 290, -16000}, {420, 290, 0}, {0, 1, 0});
    Matrix_BuildOrtho(projection, 640, 480, 1, 32000);
    // The eye stands over the centre of the area, so its corner comes back as 420 - 320 = 100 and
    // 290 - 240 = 50.
    GR_SetViewBoundsFromMatrices(view, projection, nullptr, nullptr);
    EXPECT_NEAR(g_ViewArea.x, 100, 1e-3f);
    EXPECT_NEAR(g_ViewArea.y, 50, 1e-3f);
    EXPECT_NEAR(g_ViewArea.width, 640, 1e-3f);
    EXPECT_NEAR(g_ViewArea.height, 480, 1e-3f);
    EXPECT_NEAR(g_ViewArea.angle, 0, 1e-3f);

    // A perspective projection shows the whole room; without a room, 1 x 1.
    Matrix_BuildPerspective(projection, 640, 480, 1, 32000);
    GR_SetViewBoundsFromMatrices(view, projection, nullptr, nullptr);
    EXPECT_EQ(g_ViewArea.width, 1.0f);
    ExpectBounds(-0.999f, -0.999f, 1.999f, 1.999f);
}

TEST_F(ViewMatrices, SettingOnlyTheProjectionKeepsTheWorldView) {
    Init();
    Matrix world = Matrix_Identity(), view, projection;
    // Translation sits in the last row, so vectors multiply from the left and the products below
    // run world, view, projection.
    world.m[3][0] = 10;
    Matrix_BuildLookAt(view, {0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    GR_SetMatrices(&world, &view, nullptr);
    Matrix_BuildPerspective(projection, 2, 2, 1, 10);
    // Null leaves a matrix as it was. The result must still contain the world and view set by the
    // earlier call.
    GR_SetMatrices(nullptr, nullptr, &projection);
    Matrix worldView, expected, actual;
    Matrix_Multiply(worldView, world, view);
    Matrix_Multiply(expected, worldView, projection);
    GR_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, actual);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ((&actual.m[0][0])[i], (&expected.m[0][0])[i]);
}

TEST_F(ViewMatrices, TheDrawingSizeStaysWithinTheWindow) {
    Init();
    // Three pending vertices of 16 bytes make a flush visible, because flushing brings the batch
    // count back to 0.
    std::memset(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3), 0,
                48);
    GR_SetDisplaySize(640, 480);
    EXPECT_EQ(g_VertexBatch.count, 3u) << "an unchanged size does nothing, not even a flush";
    GR_SetDisplaySize(2000, 300);
    EXPECT_EQ(g_VertexBatch.count, 0u);
    int32_t width, height;
    GR_GetDisplaySize(width, height);
    // Each side is limited on its own: 2000 is cut to the window's 640, while 300 fits and stays.
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 300);
    // The device viewport and the view area have to follow the new size as well.
    EXPECT_EQ(Context().viewport.height, 300.0f);
    EXPECT_EQ(g_ViewArea.height, 300.0f);
}

TEST_F(ViewMatrices, FrustumPlanesBoundTheArea) {
    Init();
    GR_SetViewArea2D(0, 0, 640, 480, 0);
    const Plane* planes = GR_GetViewFrustumPlanes();
    struct Expected {
        FrustumPlane plane;
        Plane value;
    };
    // The normals point inward, so a * x + b * y + c * z + d is zero on a plane and positive
    // inside. The right plane, for example, gives -x + 640, which is 0 at x = 640.
    const Expected expected[] = {
        {PLANE_LEFT, {1, 0, 0, 0}},     {PLANE_RIGHT, {-1, 0, 0, 640}},
        {PLANE_TOP, {0, 1, 0, 0}},      {PLANE_BOTTOM, {0, -1, 0, 480}},
        {PLANE_NEAR, {0, 0, 1, 15999}}, {PLANE_FAR, {0, 0, -1, 16000}},
    };
    for (const Expected& e : expected) {
        const Plane& p = planes[e.plane];
        EXPECT_NEAR(p.a, e.value.a, 1e-5f) << e.plane;
        EXPECT_NEAR(p.b, e.value.b, 1e-5f) << e.plane;
        EXPECT_NEAR(p.c, e.value.c, 1e-5f) << e.plane;
        // The distance gets a wider tolerance than the normals, as it reaches 16000 and float
        // rounding grows with it.
        EXPECT_NEAR(p.d, e.value.d, 0.05f) << e.plane;
    }
    // Recomputed after the view changes.
    GR_SetViewArea2D(100, 0, 640, 480, 0);
    // The planes are asked for again after the change; the left one now gives x - 100.
    EXPECT_NEAR(GR_GetViewFrustumPlanes()[PLANE_LEFT].d, -100, 1e-2f);
}

} // namespace
