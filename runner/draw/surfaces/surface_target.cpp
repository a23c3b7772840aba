// The surface target stack: binding a surface as a render target saves the viewport, the active
// camera (or the view area), the sprite-culling switch and the four colour and the depth target
// ids, and resetting restores them.
#include "runner/core/errors/error.h"
#include "runner/draw/sprites/sprite_cull.h"
#include "runner/draw/surfaces/surface_camera.h"
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/state/view_matrices.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/state/views_dirty.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"

namespace {

// Keeps the bound colour and depth surface ids in g_colour and g_depth, and a stack of the state
// to bring back later. Binding slot 0 stacks one entry, then binds the texture and points the
// viewport and projection at the surface; slots 1 to 3 bind beside it without an entry. A reset
// compares the top entry with the current ids, pops the device targets if they differ and restores
// state from the entry. Each successful bind of slot 0 therefore needs one reset, in reverse
// order. Cameras are reached through g_cameraHooks when set, otherwise through the plain view
// area.
struct SurfaceStackEntry {
    ViewportRect viewport;
    SurfaceCameraState camera;
    uint8_t spriteCulling = 0;
    int32_t colour[4] = {-1, -1, -1, -1};
    int32_t depth = -1;
};

SurfaceStackEntry g_stack[SURFACE_STACK_SIZE];
int32_t g_count = 0;
int32_t g_colour[4] = {-1, -1, -1, -1};
int32_t g_depth = -1;
const SurfaceCameraHooks* g_cameraHooks = nullptr;

GPUTexture* TextureOf(int32_t textureId) {
    return textureId >= 0 ? GR_Texture_GetGPU(textureId) : nullptr;
}

} // namespace

bool GR_Surface_SetTarget(int32_t slot, int32_t id, int32_t depthId) {
    if (slot < 0 || slot > 3) return false;
    // Without a depth id the surface supplies its own depth: SetTarget(0, 7, -1) continues as if
    // depthId were 7.
    if (slot == 0 && depthId == -1) depthId = id;
    const bool changes = id != g_colour[slot] || (slot == 0 && depthId != g_depth);
    if (changes) {
        if (!g_DisplayDevice.device) return false;
        // Vertices batched so far belong to the old target, so they are drawn before it changes.
        VertexBuilder_Flush();
    }
    const SurfaceRecord* surface = GR_Surface_Get(id);
    if (!surface) {
        Error_Report("Trying to set a surface target that does not exist.");
        return false;
    }
    GPUTexture* depthTexture = nullptr;
    if (depthId != -1) {
        const SurfaceRecord* depthSurface = GR_Surface_Get(depthId);
        if (!depthSurface) {
            Error_Report("Trying to use a depth buffer of a surface target that does not exist.");
            return false;
        }
        depthTexture = TextureOf(depthSurface->depthTexture);
    }
    GPUTexture* colour = TextureOf(surface->colourTexture);
    if (!colour) return false;
    if (g_count >= SURFACE_STACK_SIZE) {
        Error_Report("Surface stack is full - ensure surface_reset_target() is called for each "
                     "surface_set_target().");
        return false;
    }
    // Slots 1 to 3 only need their id noted: the entry stacked for slot 0 holds all four ids, so
    // one reset undoes them too. With 5 in slot 0 and 6 in slot 1 over an empty state, a single
    // reset brings both back to -1.
    if (slot != 0) {
        if (!changes) return true;
        g_colour[slot] = id;
        return GR_RenderTarget_Set(slot, colour, nullptr);
    }
    // Stacked even when the ids stay the same, so that the reset paired with this call still has
    // an entry to remove.
    SurfaceStackEntry& entry = g_stack[g_count++];
    entry.viewport = g_Viewport;
    if (g_cameraHooks) {
        g_cameraHooks->save(entry.camera);
    } else {
        entry.camera.view = g_ViewArea;
        entry.camera.cameraId = SURFACE_CAMERA_NONE;
    }
    entry.spriteCulling = g_SpriteCullingOff;
    for (int32_t i = 0; i < 4; ++i)
        entry.colour[i] = g_colour[i];
    entry.depth = g_depth;
    if (!changes) return true;
    if (!GR_RenderTarget_Push()) {
        Error_Report("surface stack is full - ensure surface_reset_target() is called for each "
                     "surface_set_target().");
        return false;
    }
    // If the depth surface has no depth texture, the colour texture takes its place in the depth
    // argument; slots 1 to 3 pass null there.
    if (!GR_RenderTarget_Set(0, colour, depthTexture ? depthTexture : colour)) return false;
    GR_SetViewport(0, 0, surface->width, surface->height);
    if (g_cameraHooks)
        g_cameraHooks->targetProjection(float(surface->width), float(surface->height));
    else
        GR_SetViewArea2D(0, 0, float(surface->width), float(surface->height), 0);
    g_colour[0] = id;
    g_depth = depthId;
    GR_MarkViewsDirty();
    return true;
}

bool GR_Surface_ResetTarget() {
    if (g_count == 0) {
        Error_Report("Unbalanced surface stack. you are trying to pop a surface that has not been "
                     "set.");
        return false;
    }
    const SurfaceStackEntry& entry = g_stack[g_count - 1];
    bool changes = entry.depth != g_depth;
    for (int32_t i = 0; i < 4; ++i)
        changes = changes || entry.colour[i] != g_colour[i];
    if (changes) {
        // Failing here leaves g_count and the ids as they were, so the entry is still on the
        // stack.
        if (!g_DisplayDevice.device) return false;
        VertexBuilder_Flush();
        if (!GR_RenderTarget_Pop()) return false;
    }
    --g_count;
    for (int32_t i = 0; i < 4; ++i)
        g_colour[i] = entry.colour[i];
    g_depth = entry.depth;
    g_SpriteCullingOff = entry.spriteCulling;
    // The last target popped during the GUI events gives back the GUI's own view of the window.
    if (g_count == 0 && g_cameraHooks && g_cameraHooks->resetGuiView()) {
        if (changes) GR_MarkViewsDirty();
        return true;
    }
    if (!changes) return true;
    GR_SetViewport(entry.viewport.x, entry.viewport.y, entry.viewport.width, entry.viewport.height);
    if (g_cameraHooks) {
        g_cameraHooks->restore(entry.camera);
    } else {
        const ViewArea& view = entry.camera.view;
        GR_SetViewArea2D(view.x, view.y, view.width, view.height, view.angle);
    }
    GR_MarkViewsDirty();
    return true;
}

void GR_Surface_SetCameraHooks(const SurfaceCameraHooks* hooks) {
    g_cameraHooks = hooks;
}

// Swaps the id for SURFACE_CAMERA_GONE in the live entries, so a later reset does not hand the
// restore hook the id of a forgotten camera.
void GR_Surface_ForgetCamera(int32_t cameraId) {
    for (int32_t e = 0; e < g_count; ++e)
        if (g_stack[e].camera.cameraId == cameraId)
            g_stack[e].camera.cameraId = SURFACE_CAMERA_GONE;
}

int32_t GR_Surface_GetTarget() {
    return g_colour[0];
}

int32_t GR_Surface_GetDepthTarget() {
    return g_depth;
}

int32_t GR_Surface_GetTargetSlot(int32_t slot) {
    return slot >= 0 && slot < 4 ? g_colour[slot] : -1;
}

int32_t GR_Surface_StackDepth() {
    return g_count;
}

bool GR_Surface_IsInUse(int32_t id) {
    if (id >= 0 && id == g_depth) return true;
    for (int32_t i = 0; i < 4; ++i)
        if (id == g_colour[i]) return true;
    // Stacked entries count as use because a reset will bind their ids again. Entries from g_count
    // upwards are leftovers and are not looked at.
    for (int32_t e = g_count - 1; e >= 0; --e) {
        if (g_stack[e].depth == id) return true;
        for (int32_t i = 0; i < 4; ++i)
            if (g_stack[e].colour[i] == id) return true;
    }
    return false;
}
