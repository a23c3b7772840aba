// The GUI transform: the GUI size fitted to the application surface's rectangle in the window,
// or an explicit scale and offset in maximise mode.
#include "runner/layer/pass/draw_gui.h"

#include <cmath>

#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/pass/application_surface.h"

GuiSettings g_GuiSettings;
bool g_GuiDrawing = false;
Matrix g_GuiWindowToGui = Matrix_Identity();

namespace {

constexpr float kNotGiven = 2147483648.0f;
constexpr float kGuiDepth = 16000.0f;
// The GUI view puts drawing depth d at z = d + 16000, the clamped depths at 0 .. 32000; the planes
// lie a unit beyond both ends, so that a layer at either end (the nearest GUI layers) is drawn.
constexpr float kNearPlane = -1.0f;
constexpr float kFarPlane = 2 * kGuiDepth + 1.0f;

} // namespace

void Draw_ComputeGUIMatrix(Matrix& out, Matrix& inverse, float& sx, float& sy, float& ox,
                           float& oy) {
    const float w = float(g_DisplayDevice.backBufferWidth);
    const float h = float(g_DisplayDevice.backBufferHeight);
    const bool surface = g_ApplicationSurface.inUse;
    float guiW = float(g_GuiSettings.width);
    if (g_GuiSettings.width < 0) guiW = surface ? float(g_ApplicationSurface.width) : w;
    float guiH = float(g_GuiSettings.height);
    if (g_GuiSettings.height < 0) guiH = surface ? float(g_ApplicationSurface.height) : h;
    int32_t left, top, right, bottom;
    GR_GetAppSurfaceRect(left, top, right, bottom);
    if (g_GuiSettings.maximise) {
        ox = -std::floor(w / 2);
        oy = -std::floor(h / 2);
        if (g_GuiSettings.xOffset != kNotGiven) ox += g_GuiSettings.xOffset;
        if (g_GuiSettings.yOffset != kNotGiven) oy += g_GuiSettings.yOffset;
        sx = g_GuiSettings.xScale;
        sy = g_GuiSettings.yScale;
    } else {
        sx = float(right - left) / guiW;
        sy = float(bottom - top) / guiH;
        ox = -float(right - left) / 2;
        oy = -float(bottom - top) / 2;
    }
    out = Matrix_Identity();
    out.m[0][0] = sx;
    out.m[1][1] = sy;
    out.m[3][0] = ox;
    out.m[3][1] = oy;
    out.m[3][2] = kGuiDepth;
    inverse = Matrix_Identity();
    inverse.m[0][0] = 1.0f / sx;
    inverse.m[1][1] = 1.0f / sy;
    inverse.m[3][0] = -(w / 2 + ox) / sx;
    inverse.m[3][1] = -(h / 2 + oy) / sy;
    inverse.m[3][2] = -1.0f;
}

void Run_SetupGUIProjection() {
    const float w = float(g_DisplayDevice.backBufferWidth);
    const float h = float(g_DisplayDevice.backBufferHeight);
    Matrix view;
    float sx, sy, ox, oy;
    Draw_ComputeGUIMatrix(view, g_GuiWindowToGui, sx, sy, ox, oy);
    GR_SetMatrix(MATRIX_VIEW, view);
    g_ViewBounds = {std::floor((-w / 2 - ox) / sx), std::floor((-h / 2 - oy) / sy),
                    std::ceil((w / 2 - ox) / sx), std::ceil((h / 2 - oy) / sy)};
}

void Run_ResetGUIView() {
    const int32_t w = g_DisplayDevice.backBufferWidth;
    const int32_t h = g_DisplayDevice.backBufferHeight;
    GR_SetViewport(0, 0, w, h);
    Matrix projection;
    Matrix_BuildOrtho(projection, float(w), -float(h), kNearPlane, kFarPlane);
    GR_SetMatrix(MATRIX_PROJECTION, projection);
    Run_SetupGUIProjection();
}
