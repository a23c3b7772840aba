// GR_D3D_Clear: clears the bound targets, with a drawn quad when the viewport covers only
// part of the target.
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/render_state_tables.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/vertex/vertex_batch.h"

#include <cstring>

namespace {

// Gathers the targets of the current render-target level, or the back buffer when none has a view,
// and clears them in one of two ways. When the viewport matches the first target's size exactly,
// the views are cleared through the context; otherwise a quad is drawn, which the viewport
// confines. Both ways change cached render states, so each saves them first and restores them at
// the end. The drawn way also replaces the three matrices and puts them back.
constexpr uint32_t kClearColour = 0x1;
constexpr uint32_t kClearDepth = 0x2;
constexpr uint32_t kClearStencil = 0x4;

// The views are packed from index 0, so an index here is not a slot number. The size is that of
// the first target with a view. For the back buffer, colour[0] stays null.
struct ClearTargets {
    GPUTexture* colour[RENDER_TARGET_SLOTS] = {};
    CGpuRenderTargetView* views[RENDER_TARGET_SLOTS] = {};
    int32_t count = 0;
    CGpuDepthStencilView* depthView = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

ClearTargets CollectTargets() {
    ClearTargets t;
    const RenderTargetLevel& level = GR_RenderTarget_Current();
    for (GPUTexture* target : level.colour) {
        if (!target) continue;
        GR_Texture_EnsureD3D(target);
        if (!target->resources || !target->resources->targetView) continue;
        if (t.count == 0) {
            t.width = target->width;
            t.height = target->height;
        }
        t.colour[t.count] = target;
        t.views[t.count++] = target->resources->targetView;
    }
    if (level.depth) {
        GR_Texture_EnsureD3D(level.depth);
        if (level.depth->resources) t.depthView = level.depth->resources->depthView;
    }
    // Without a colour view the back buffer stands in, and a depth view found above is dropped
    // with it, so ClearDirect then clears no depth or stencil.
    if (t.count == 0) {
        t.views[0] = g_DisplayDevice.backBufferView;
        t.count = 1;
        t.depthView = nullptr;
        t.width = g_DisplayDevice.windowWidth;
        t.height = g_DisplayDevice.windowHeight;
    }
    return t;
}

void DrawQuad(uint32_t colour, float depth) {
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    auto* v = static_cast<Vertex*>(
        VertexBuilder_Reserve(PRIMITIVE_TRIANGLESTRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
    // With identity matrices, corners from -1 to 1 fill the viewport whatever its size, and z
    // carries the clear depth straight through.
    v[0] = {-1, -1, depth, colour};
    v[1] = {-1, 1, depth, colour};
    v[2] = {1, -1, depth, colour};
    v[3] = {1, 1, depth, colour};
    // The batch must go out now, while the caller's states, matrices and targets are still set;
    // left queued, it would be drawn with the restored ones.
    VertexBuilder_Flush();
}

void ClearDrawn(const ClearTargets& t, uint32_t colour, float depth, uint32_t stencil,
                uint32_t flags) {
    Matrix saved[3];
    for (int i = 0; i < 3; ++i)
        GR_GetMatrix(MatrixIndex(i), saved[i]);
    const Matrix identity = Matrix_Identity();
    GR_SetMatrices(&identity, &identity, &identity);
    GR_StateCache_Save();
    GR_StateCache_SetRenderState(RS_CULLMODE, 0);
    GR_StateCache_SetRenderState(RS_ALPHATESTENABLE, 0);
    GR_StateCache_SetRenderState(RS_BLENDENABLE, 0);
    // Without the colour flag the write mask is 0, so a depth or stencil clear leaves the colours
    // as they were.
    GR_StateCache_SetRenderState(RS_COLORWRITEENABLE, (flags & kClearColour) ? 15 : 0);
    const bool depthOn = flags & kClearDepth;
    GR_StateCache_SetRenderState(RS_ZTESTENABLE, depthOn ? 1 : 0);
    if (depthOn) {
        GR_StateCache_SetRenderState(RS_ZFUNC, 8);
        GR_StateCache_SetRenderState(RS_ZWRITEENABLE, 1);
    }
    const bool stencilOn = flags & kClearStencil;
    GR_StateCache_SetRenderState(RS_STENCILENABLE, stencilOn ? 1 : 0);
    if (stencilOn) {
        GR_StateCache_SetRenderState(RS_STENCILFUNC, 8);
        GR_StateCache_SetRenderState(RS_STENCILREADMASK, 0xFFFFFFFF);
        GR_StateCache_SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFF);
        GR_StateCache_SetRenderState(RS_STENCILPASS, 3);
        GR_StateCache_SetRenderState(RS_STENCILREF, stencil);
    }
    // Each target gets its own quad, bound alone in slot 0 with the other slots emptied. The work
    // is done on a pushed level, so popping it binds the caller's set again.
    const bool several = t.count > 1;
    if (several) {
        GR_RenderTarget_Push();
        for (int32_t i = 0; i < t.count; ++i) {
            for (int32_t slot = 0; slot < RENDER_TARGET_SLOTS; ++slot)
                GR_RenderTarget_Set(slot, slot == 0 ? t.colour[i] : nullptr, nullptr);
            DrawQuad(colour, depth);
        }
        GR_RenderTarget_Pop();
    } else {
        DrawQuad(colour, depth);
    }
    GR_SetMatrices(&saved[MATRIX_WORLD], &saved[MATRIX_VIEW], &saved[MATRIX_PROJECTION]);
    GR_StateCache_Restore();
}

void ClearDirect(const ClearTargets& t, uint32_t colour, float depth, uint32_t stencil,
                 uint32_t flags) {
    CGpuContext* context = g_DisplayDevice.context;
    GR_StateCache_Save();
    GR_StateCache_SetRenderState(RS_COLORWRITEENABLE, 15);
    if (flags & kClearColour) {
        // The lowest byte goes first into the array and the highest is alpha: 0xFF000080 gives
        // 128/255, about 0.5, then 0, 0 and 1.
        const float rgba[4] = {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f,
                               float((colour >> 16) & 0xFF) / 255.0f,
                               float((colour >> 24) & 0xFF) / 255.0f};
        for (int32_t i = 0; i < t.count; ++i)
            if (t.views[i]) context->ClearRenderTargetView(t.views[i], rgba);
    }
    if ((flags & (kClearDepth | kClearStencil)) && t.depthView) {
        uint32_t which = 0;
        if (flags & kClearDepth) which |= GPU_CLEAR_DEPTH;
        if (flags & kClearStencil) which |= GPU_CLEAR_STENCIL;
        context->ClearDepthStencilView(t.depthView, which, depth, uint8_t(stencil));
    }
    GR_StateCache_Restore();
}

} // namespace

void GR_D3D_Clear(uint32_t colour, float depth, uint32_t stencil, uint32_t flags) {
    if (!g_DisplayDevice.device || flags == 0) return;
    const ClearTargets targets = CollectTargets();
    const ViewportRect& v = g_Viewport;
    // A view clear is given no rectangle and would wipe the whole target. A 640x360 viewport on a
    // 1280x720 target, or a full-sized one moved off 0,0, therefore takes the drawn way.
    if (v.x != 0 || v.y != 0 || v.width != targets.width || v.height != targets.height)
        ClearDrawn(targets, colour, depth, stencil, flags);
    else
        ClearDirect(targets, colour, depth, stencil, flags);
}
