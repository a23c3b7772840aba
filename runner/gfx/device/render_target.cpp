// The render-target stack and the binding of its current level.
#include "runner/gfx/device/render_target.h"

#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Keeps a stack of target sets and binds the top one to the context. A push copies the current
// set, Set edits it in place, and a pop returns to the one below; the last two end in
// GR_RenderTarget_Apply, which turns textures into views. Both flush the vertex batch first, so
// queued vertices land on the targets they were meant for.
RenderTargetLevel g_levels[RENDER_TARGET_LEVELS];
int32_t g_level = 0;

} // namespace

bool GR_RenderTarget_Push() {
    if (g_level == RENDER_TARGET_LEVELS - 1) return false;
    ++g_level;
    // The new level starts as a copy, so the binding is still right and neither a flush nor an
    // Apply is needed.
    g_levels[g_level] = g_levels[g_level - 1];
    return true;
}

bool GR_RenderTarget_Pop() {
    VertexBuilder_Flush();
    // At the lowest level nothing is dropped, but the targets are still bound again and the result
    // is still true.
    if (g_level > 0) --g_level;
    GR_RenderTarget_Apply();
    return true;
}

bool GR_RenderTarget_Set(int32_t slot, GPUTexture* colour, GPUTexture* depth) {
    VertexBuilder_Flush();
    if (slot < 0 || slot >= RENDER_TARGET_SLOTS) return false;
    RenderTargetLevel& level = g_levels[g_level];
    level.colour[slot] = colour;
    if (slot == 0) level.depth = depth ? depth : colour;
    GR_RenderTarget_Apply();
    return true;
}

void GR_RenderTarget_Apply() {
    DisplayDevice& d = g_DisplayDevice;
    if (!d.context) return;
    const RenderTargetLevel& level = g_levels[g_level];
    // The ScreenTexture must stop standing for the back buffer before it is bound beside other
    // targets. This comes ahead of the loop, which reads the views.
    if (level.colour[0] == g_ScreenTexture && GR_ScreenTexture_IsBackBuffer() &&
        (level.colour[1] || level.colour[2] || level.colour[3]))
        GR_ScreenTexture_LeaveBackBuffer();
    CGpuRenderTargetView* views[RENDER_TARGET_SLOTS] = {};
    bool anyView = false;
    for (int32_t slot = 0; slot < RENDER_TARGET_SLOTS; ++slot) {
        GPUTexture* target = level.colour[slot];
        if (!target) continue;
        GR_Texture_EnsureD3D(target, false);
        D3DTextureResources* r = target->resources;
        // Drawing may now change the multisampled surface, so its resolved copy counts as out of
        // date from the moment it is bound.
        if (r && (r->flags & TEXTURE_RESOURCES_MULTISAMPLED))
            r->flags |= TEXTURE_RESOURCES_UNRESOLVED;
        if (r) views[slot] = r->targetView;
        anyView = anyView || views[slot];
        // A texture cannot be sampled while it is a target, so it is taken off each stage that
        // holds it.
        for (int32_t stage = 0; stage < 8; ++stage)
            if (GR_Texture_GetStageBinding(stage) == target)
                GR_Texture_BindStage(stage, nullptr, true);
    }
    CGpuDepthStencilView* depthView = nullptr;
    if (level.depth) {
        GR_Texture_EnsureD3D(level.depth, false);
        if (level.depth->resources) depthView = level.depth->resources->depthView;
    }
    if (!anyView && !depthView) {
        d.context->OMSetRenderTargets(1, &d.backBufferView, nullptr);
        return;
    }
    d.context->OMSetRenderTargets(RENDER_TARGET_SLOTS, views, depthView);
}

const RenderTargetLevel& GR_RenderTarget_Current() {
    return g_levels[g_level];
}

int32_t GR_RenderTarget_Level() {
    return g_level;
}

// Depth targets are not looked at, and a null texture matches any empty colour slot.
bool GR_RenderTarget_IsBound(const GPUTexture* texture) {
    for (int32_t level = 0; level <= g_level; ++level)
        for (const GPUTexture* colour : g_levels[level].colour)
            if (colour == texture) return true;
    return false;
}

// Levels above the current one are cleaned too. Nothing is bound again here, so the context keeps
// its targets until the next Apply.
void GR_RenderTarget_Forget(const GPUTexture* texture) {
    for (RenderTargetLevel& level : g_levels) {
        for (GPUTexture*& colour : level.colour)
            if (colour == texture) colour = nullptr;
        if (level.depth == texture) level.depth = nullptr;
    }
}

void GR_RenderTarget_Reset() {
    for (RenderTargetLevel& level : g_levels)
        level = RenderTargetLevel();
    g_level = 0;
}
