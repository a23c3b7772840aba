// The stored matrices and the setters that keep the derived ones, the view area, the bounds
// and the frustum planes consistent.
#include "runner/gfx/state/view_matrices.h"

#include "runner/draw/gpu/shader_table.h"

#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/window/window_display.h"
#include "runner/run/rooms/room.h"

#include <algorithm>
#include <cmath>

// Holds the transform state and keeps what is derived from it in step. Setters draw the open
// vertex batch first, store the new matrices, recompute the products, then mark the cache's
// matrices buffer dirty and call Shader_UploadMatrices. The 2D camera functions build a view and
// projection and pass them through GR_SetMatrices, while the view area and bounds are plain values
// kept beside the matrices. Frustum planes are computed lazily: a change of view or projection
// only marks them stale.
ViewArea g_ViewArea;
ViewBounds g_ViewBounds;
Projection2D g_Projection2D;

namespace {

constexpr float kEyeDistance = 16000.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 32000.0f;
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kBoundsMargin = 0.999f;

// Indexed by MatrixIndex; the last two are products of the first three and are written only by the
// setters.
Matrix g_matrices[5] = {Matrix_Identity(), Matrix_Identity(), Matrix_Identity(), Matrix_Identity(),
                        Matrix_Identity()};
int32_t g_drawWidth = 0;
int32_t g_drawHeight = 0;
Plane g_planes[6] = {};
bool g_planesStale = true;

bool HasDevice() {
    return g_DisplayDevice.device != nullptr;
}

// Needs world-view to be current already, so callers that change world or view multiply those
// first.
void UpdateWorldViewProjection() {
    Matrix_Multiply(g_matrices[MATRIX_WORLD_VIEW_PROJECTION], g_matrices[MATRIX_WORLD_VIEW],
                    g_matrices[MATRIX_PROJECTION]);
    GR_StateCache_MarkDirty(STATE_DIRTY_MATRICES);
    Shader_UploadMatrices();
}

// The view and orthographic projection of a 2D area, handed over with the world kept.
void SetOrtho(float x, float y, float width, float height, float angle) {
    const float centreX = x + width / 2.0f;
    const float centreY = y + height / 2.0f;
    // An angle of 90 makes the up vector (-1, 0, 0), apart from rounding.
    const float radians = -angle * kDegreesToRadians;
    Matrix view, projection;
    Matrix_BuildLookAt(view, {centreX, centreY, -kEyeDistance}, {centreX, centreY, 0.0f},
                       {std::sin(radians), std::cos(radians), 0.0f});
    // The negated height turns y downward. With the eye at z = -16000, the planes at 1 and 32000
    // show world z from -15999 to 16000.
    Matrix_BuildOrtho(projection, width, -height, kNearPlane, kFarPlane);
    g_Projection2D = {true, kNearPlane, kFarPlane};
    GR_SetMatrices(nullptr, &view, &projection);
}

// A world point of the plane z = 0 seen at a clip position, through the inverse.
Vector3 Unproject(const Matrix& inverse, float px, float py) {
    return Matrix_TransformPoint(inverse, {px, py, 0.0f});
}

float Length(float x, float y, float z) {
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

void GR_SetMatrix(MatrixIndex index, const Matrix& matrix) {
    // The derived matrices cannot be set directly; an index above MATRIX_WORLD is ignored.
    if (!HasDevice() || index > MATRIX_WORLD) return;
    // Vertices already batched belong to the old matrices, so they must be drawn before the store
    // below.
    VertexBuilder_Flush();
    g_matrices[index] = matrix;
    Matrix_Multiply(g_matrices[MATRIX_WORLD_VIEW], g_matrices[MATRIX_WORLD],
                    g_matrices[MATRIX_VIEW]);
    UpdateWorldViewProjection();
    // The planes come from view and projection alone, so a new world matrix leaves them valid.
    if (index != MATRIX_WORLD) g_planesStale = true;
}

void GR_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection) {
    if (!HasDevice()) return;
    VertexBuilder_Flush();
    if (world) g_matrices[MATRIX_WORLD] = *world;
    if (view) g_matrices[MATRIX_VIEW] = *view;
    if (projection) g_matrices[MATRIX_PROJECTION] = *projection;
    if (view || projection) g_planesStale = true;
    // A new projection alone does not affect world-view, so that product is skipped.
    if (world || view)
        Matrix_Multiply(g_matrices[MATRIX_WORLD_VIEW], g_matrices[MATRIX_WORLD],
                        g_matrices[MATRIX_VIEW]);
    UpdateWorldViewProjection();
}

void GR_GetMatrix(MatrixIndex index, Matrix& out) {
    out = g_matrices[index];
}

void GR_SetDisplaySize(int32_t width, int32_t height) {
    // A request for 1920 by 1080 in a 1280 by 720 window becomes 1280 by 720; the clamped size is
    // what gets compared and stored.
    width = std::min(width, GR_GetWindowWidth());
    height = std::min(height, GR_GetWindowHeight());
    // An unchanged size returns early and so does not reset a viewport or view area set since.
    if (width == g_drawWidth && height == g_drawHeight) return;
    g_drawWidth = width;
    g_drawHeight = height;
    if (HasDevice()) {
        VertexBuilder_Flush();
        GR_D3D_SetViewport(0, 0, width, height);
    }
    // Runs without a device too: the view area and bounds are then updated, but GR_SetMatrices
    // leaves the matrices alone.
    GR_SetViewArea2D(0, 0, float(width), float(height), 0);
}

void GR_GetDisplaySize(int32_t& width, int32_t& height) {
    width = g_drawWidth;
    height = g_drawHeight;
}

// Leaves the drawing size, view area and matrices as they are.
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!HasDevice()) return;
    VertexBuilder_Flush();
    GR_D3D_SetViewport(x, y, width, height);
}

void GR_SetViewArea2D(float x, float y, float width, float height, float angle) {
    g_ViewArea = {x, y, width, height, angle};
    GR_SetViewBounds(x, y, width, height, angle);
    SetOrtho(x, y, width, height, angle);
}

void GR_SetOrthoView(float x, float y, float width, float height, float angle) {
    SetOrtho(x, y, width, height, angle);
}

void GR_SetViewBounds(float x, float y, float width, float height, float angle) {
    // The unrotated case needs no trigonometry and widens each side by the margin: 0, 0, 320, 240
    // gives -0.999 to 320.999 across.
    if (std::fabs(angle) < 0.001f) {
        g_ViewBounds = {x - kBoundsMargin, y - kBoundsMargin, x + width + kBoundsMargin,
                        y + height + kBoundsMargin};
        return;
    }
    // The box around the rotated area keeps its centre. At 90 degrees a 320 by 240 area at the
    // origin gives w = 240 and h = 320, so the bounds run from 40 to 280 across and from -40 to
    // 280 down.
    const float c = std::fabs(std::cos(angle * kDegreesToRadians));
    const float s = std::fabs(std::sin(angle * kDegreesToRadians));
    const float w = c * width + s * height;
    const float h = s * width + c * height;
    g_ViewBounds = {x + (width - w) / 2, y + (height - h) / 2, x + (width + w) / 2,
                    y + (height + h) / 2};
}

void GR_SetViewBoundsFromMatrices(const Matrix& view, const Matrix& projection,
                                  const Matrix* viewInverse, const Matrix* viewProjectionInverse) {
    // A nonzero entry here makes w depend on depth, as in a perspective projection, which shows no
    // single rectangle. The whole room is used instead, or a 1 by 1 area when there is no room.
    if (projection.m[2][3] != 0) {
        const float width = Run_CurrentRoom ? float(Run_CurrentRoom->width) : 1.0f;
        const float height = Run_CurrentRoom ? float(Run_CurrentRoom->height) : 1.0f;
        g_ViewArea = {0, 0, width, height, 0};
        GR_SetViewBounds(0, 0, width, height, 0);
        return;
    }
    Matrix inverseView = viewInverse ? *viewInverse : view;
    if (!viewInverse) Matrix_Inverse(inverseView);
    Matrix inverse;
    if (viewProjectionInverse) {
        inverse = *viewProjectionInverse;
    } else {
        Matrix_Multiply(inverse, view, projection);
        Matrix_Inverse(inverse);
    }
    // The midpoints of the four clip edges, taken back to world space; the distances between
    // opposite ones are the width and height shown.
    const Vector3 right = Unproject(inverse, 1, 0);
    const Vector3 left = Unproject(inverse, -1, 0);
    const Vector3 top = Unproject(inverse, 0, 1);
    const Vector3 bottom = Unproject(inverse, 0, -1);
    const float width = Length(right.x - left.x, right.y - left.y, right.z - left.z);
    const float height = Length(top.x - bottom.x, top.y - bottom.y, top.z - bottom.z);
    // The translation row of the inverse view is the eye position, taken as the centre of the
    // area.
    const float x = inverseView.m[3][0] - width / 2;
    const float y = inverseView.m[3][1] - height / 2;
    const float ux = (top.x - bottom.x) / height;
    const float uy = (top.y - bottom.y) / height;
    // Clamping keeps rounding from pushing the value outside the domain of acos. As acos only
    // covers 0 to 180, the sign of ux picks the other half: ux = -1, uy = 0 gives 90, then 270.
    float angle = std::acos(std::clamp(uy, -1.0f, 1.0f)) * kRadiansToDegrees;
    if (ux < 0) angle = 360.0f - angle;
    g_ViewArea = {x, y, width, height, angle};
    GR_SetViewBounds(x, y, width, height, angle);
}

// Returns a pointer to shared storage whose contents change when the planes are next recomputed.
const Plane* GR_GetViewFrustumPlanes() {
    if (!g_planesStale) return g_planes;
    Matrix v;
    Matrix_MultiplyCopy(v, g_matrices[MATRIX_VIEW], g_matrices[MATRIX_PROJECTION]);
    // A column dotted with (x, y, z, 1) yields one clip coordinate, so sums and differences of
    // columns are the clip limits as world-space planes, positive on the inside.
    const auto column = [&](int j) { return Plane{v.m[0][j], v.m[1][j], v.m[2][j], v.m[3][j]}; };
    const Plane c0 = column(0), c1 = column(1), c2 = column(2), c3 = column(3);
    const auto add = [](const Plane& a, const Plane& b, float sign) {
        return Plane{a.a + sign * b.a, a.b + sign * b.b, a.c + sign * b.c, a.d + sign * b.d};
    };
    g_planes[PLANE_LEFT] = add(c3, c0, 1);
    g_planes[PLANE_RIGHT] = add(c3, c0, -1);
    g_planes[PLANE_TOP] = add(c3, c1, -1);
    g_planes[PLANE_BOTTOM] = add(c3, c1, 1);
    // Clip depth starts at 0 and not at -w, so the near plane is the z column alone.
    g_planes[PLANE_NEAR] = c2;
    g_planes[PLANE_FAR] = add(c3, c2, -1);
    for (Plane& p : g_planes) {
        // Unit normals make a plane's value at a point a true distance, so d is divided as well.
        const float length = Length(p.a, p.b, p.c);
        p = {p.a / length, p.b / length, p.c / length, p.d / length};
    }
    g_planesStale = false;
    return g_planes;
}
