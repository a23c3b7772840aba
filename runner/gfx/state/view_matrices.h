// The five transform matrices everything is drawn with, the drawing size and viewport, the
// world rectangle shown (the view area) with its bounds for culling, and the frustum planes.
#pragma once

#include "runner/gfx/state/matrix.h"

#include <cstdint>

enum MatrixIndex {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
};

struct ViewArea {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    float angle = 0; // degrees
};

// The axis-aligned world rectangle every culling drawer tests against.
struct ViewBounds {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

// A plane a*x + b*y + c*z + d, normalised on (a, b, c).
struct Plane {
    float a, b, c, d;
};

enum FrustumPlane { PLANE_LEFT, PLANE_RIGHT, PLANE_TOP, PLANE_BOTTOM, PLANE_NEAR, PLANE_FAR };

// What the debug overlay reads of the last 2D set-up.
struct Projection2D {
    bool orthographic = false;
    float nearPlane = 0;
    float farPlane = 0;
};

extern ViewArea g_ViewArea;
extern ViewBounds g_ViewBounds;
extern Projection2D g_Projection2D;

// Sets view, projection or world (indices 0 to 2) and recomputes world-view and
// world-view-projection; the open batch is drawn with the old ones. Nothing without a device.
void GR_SetMatrix(MatrixIndex index, const Matrix& matrix);
// Sets the given matrices (null: kept) at once.
void GR_SetMatrices(const Matrix* world, const Matrix* view, const Matrix* projection);
void GR_GetMatrix(MatrixIndex index, Matrix& out);

// The size the 2D view and viewport were made for, at most the window's size.
void GR_SetDisplaySize(int32_t width, int32_t height);
void GR_GetDisplaySize(int32_t& width, int32_t& height);
void GR_SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);

// The 2D camera: looks at the area from z = -16000 with the up direction turned by -angle
// degrees; y grows downward on the target.
void GR_SetViewArea2D(float x, float y, float width, float height, float angle);
// The same view and projection without changing the view area or bounds.
void GR_SetOrthoView(float x, float y, float width, float height, float angle);
void GR_SetViewBounds(float x, float y, float width, float height, float angle);
// The view area and bounds that a view and projection show; the inverses are computed when
// not given.
void GR_SetViewBoundsFromMatrices(const Matrix& view, const Matrix& projection,
                                  const Matrix* viewInverse, const Matrix* viewProjectionInverse);
// Left, right, top, bottom, near and far, recomputed when view or projection changed.
const Plane* GR_GetViewFrustumPlanes();
