// Drawing the visible virtual keys: one white rectangle each, from GUI pixels onto the window's
// application-surface area, over everything the frame drew.
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/state/render_state_tables.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/gfx/window/window_display.h"
#include "runner/input/virtual_keys.h"
#include "runner/layer/cameras/view_ports.h"
#include "runner/layer/pass/draw_gui.h"

namespace {

// Counts the visible keys, and when there are any reserves six vertices for each in one batch and
// fills them between BeginDraw and EndDraw. BeginDraw saves the matrices and pushes the render
// states before replacing them, and EndDraw restores both, so the two stay paired even when no
// vertices could be reserved. Key rectangles are scaled from the GUI size to the application
// surface's rectangle in the window.
constexpr float kKeyDepth = 0.5f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 32000.0f;

// Written straight into the memory reserved with VERTEX_FORMAT_TEXTURED, so its fields have to
// keep that format's layout.
struct KeyVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

// The matrices the keys' drawing replaces.
struct SavedMatrices {
    Matrix world, view, projection;
};

// Window-pixel drawing: no depth test, culling, fog or lighting, blending on, and a projection
// of the client area with its origin at the top-left corner and the keys' depth inside it.
SavedMatrices BeginDraw(int32_t width, int32_t height) {
    SavedMatrices saved;
    GR_GetMatrix(MATRIX_WORLD, saved.world);
    GR_GetMatrix(MATRIX_VIEW, saved.view);
    GR_GetMatrix(MATRIX_PROJECTION, saved.projection);
    // Geometry queued earlier must go out under the states and matrices it was queued for, before
    // these change.
    VertexBuilder_Flush();
    RenderStateManager::PushStates();
    for (RenderStateId state : {RS_ZTESTENABLE, RS_CULLMODE, RS_FOGENABLE, RS_LIGHTING})
        RenderStateManager::SetRenderState(state, 0);
    RenderStateManager::SetRenderState(RS_BLENDENABLE, 1);
    Matrix view = Matrix_Identity();
    // The orthographic projection is centred on the view origin, so the window's centre moves
    // there: with a width of 800, x 0 becomes -400 and x 800 becomes 400.
    view.m[3][0] = -float(width) / 2;
    view.m[3][1] = -float(height) / 2;
    // Puts the key depth at 16000.5 + 0.5 = 16001, midway between the planes, so that neither
    // clips the keys.
    view.m[3][2] = (kNearPlane + kFarPlane) / 2;
    Matrix projection;
    // The negative height turns y over, so that it grows downwards from the top edge.
    Matrix_BuildOrtho(projection, float(width), -float(height), kNearPlane, kFarPlane);
    const Matrix world = Matrix_Identity();
    GR_SetMatrices(&world, &view, &projection);
    return saved;
}

void EndDraw(const SavedMatrices& saved) {
    // The keys are still queued here and need the states and matrices that the next lines take
    // away.
    VertexBuilder_Flush();
    RenderStateManager::PopStates(true);
    GR_SetMatrices(&saved.world, &saved.view, &saved.projection);
}

GPUTexture* WhiteTexture() {
    const TextureRecord* white = GR_Texture_GetEntry(g_DisplayDevice.whiteTexture);
    return white ? white->gpu : nullptr;
}

} // namespace

void IO_DrawVirtualKeys() {
    const VirtualKeyTable& table = g_VirtualKeys;
    uint32_t visible = 0;
    for (int32_t i = 0; i < table.count; ++i)
        if (table.slots[i].flags & VIRTUAL_KEY_VISIBLE) ++visible;
    if (visible == 0) return;
    const int32_t windowWidth = Window_GetClientWidth();
    const int32_t windowHeight = Window_GetClientHeight();
    const float gw = float(g_GuiSettings.width < 0 ? windowWidth : g_GuiSettings.width);
    const float gh = float(g_GuiSettings.height < 0 ? windowHeight : g_GuiSettings.height);
    const SavedMatrices saved = BeginDraw(windowWidth, windowHeight);
    auto* v = static_cast<KeyVertex*>(VertexBuilder_Reserve(PRIMITIVE_TRIANGLELIST, WhiteTexture(),
                                                            VERTEX_FORMAT_TEXTURED, 6 * visible));
    if (v) {
        int32_t left, top, right, bottom;
        GR_GetAppSurfaceRect(left, top, right, bottom);
        const float ox = float(left), oy = float(top);
        // Opposite margins are taken as equal: a 1000 pixel window with the surface starting at
        // 100 has a span of 800, and a key edge at half the GUI width lands at 0.5 * 800 + 100 =
        // 500.
        const float spanX = float(windowWidth) - 2 * ox, spanY = float(windowHeight) - 2 * oy;
        for (int32_t i = 0; i < table.count; ++i) {
            const VirtualKey& k = table.slots[i];
            // Must be the same test as in the counting loop, or the writes would run past the
            // reserved vertices.
            if (!(k.flags & VIRTUAL_KEY_VISIBLE)) continue;
            const float l = float(k.left) / gw * spanX + ox, r = float(k.right) / gw * spanX + ox;
            const float t = float(k.top) / gh * spanY + oy, b = float(k.bottom) / gh * spanY + oy;
            const float xs[6] = {l, r, r, r, l, l};
            const float ys[6] = {t, t, b, b, b, t};
            for (int c = 0; c < 6; ++c)
                *v++ = {0, 0, 0xFFFFFFFF, xs[c], ys[c], kKeyDepth};
        }
    }
    EndDraw(saved);
}
