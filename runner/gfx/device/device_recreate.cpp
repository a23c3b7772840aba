// Rebuilding the device after it was lost, and releasing it at shut-down.
#include "runner/draw/surfaces/surface_table.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/shaders/builtin_shaders.h"
#include "runner/gfx/shaders/native_shader.h"
#include "runner/gfx/state/state_cache.h"
#include "runner/gfx/state/viewport.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_buffer.h"
#include "runner/gfx/vertex/vertex_format.h"

namespace {

// Takes the device and what depends on it down, and builds it up again after a loss.
// GR_D3D_RecreateDevice releases the swap chain, context, device and device objects, then creates
// them anew from the window and sizes still held in g_DisplayDevice. GR_Shutdown first frees
// textures, surfaces and vertex data, then ends in GR_D3D_Shutdown. Release nulls the pointer it
// is given, so a second release does nothing.
template <typename T> void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Unbinds the targets, then lets the context and device go.
void ReleaseContextAndDevice() {
    DisplayDevice& d = g_DisplayDevice;
    Release(d.backBufferView);
    Release(d.backBuffer);
    if (d.context) {
        // Targets are unbound and the context flushed while it still exists, so it no longer holds
        // on to them.
        d.context->OMSetRenderTargets(0, nullptr, nullptr);
        d.context->Flush();
    }
    GR_Surface_FreeAll();
    Release(d.context);
    d.recorder = nullptr;
    Release(d.device);
}

void ReleaseDeviceObjects() {
    GR_DefaultTextures_Free();
    VertexBuilder_ReleaseAll();
    NativeShader_ReleaseAll();
    GR_Texture_ReleaseAllGPU(true);
    GR_StateCache_Release();
}

} // namespace

void GR_D3D_RecreateDevice() {
    DisplayDevice& d = g_DisplayDevice;
    Release(d.swapChain);
    ReleaseContextAndDevice();
    ReleaseDeviceObjects();
    d.deviceReady = false;

    GR_D3D_CreateDevice();
    // Without a new device the rebuild stops here and deviceReady stays false.
    if (!d.device) return;
    GR_D3D_CreateSwapChain(d.window, d.backBufferWidth, d.backBufferHeight, d.optionFlags);
    GR_DefaultTextures_Create();
    VertexBuilder_CreateBuiltInShaders();
    NativeShader_RecreateAll();
    // Setting every dirty bit has the cached states sent again, since the new context knows none
    // of them.
    g_StateCache.dirty = ~0u;
    // The new context clips to its scissor rectangle from the first draw on.
    GR_D3D_SetViewport(g_Viewport.x, g_Viewport.y, g_Viewport.width, g_Viewport.height);
    d.deviceReady = true;
}

void GR_D3D_Shutdown() {
    DisplayDevice& d = g_DisplayDevice;
    GR_DefaultTextures_Free();
    VertexBuilder_ReleaseAll();
    GR_StateCache_Release();
    Release(d.swapChain);
    if (d.context && d.device) ReleaseContextAndDevice();
    // This repeats some frees from above, which find their objects already gone.
    ReleaseDeviceObjects();
    GR_RenderTarget_Reset();
    d.deviceReady = false;
    d.sceneOpen = 0;
}

void GR_Shutdown() {
    DisplayDevice& d = g_DisplayDevice;
    GR_Texture_Free(d.whiteTexture);
    d.whiteTexture = -1;
    GR_Surface_FreeAll();
    // Frozen buffers hold device buffers: they go before the device.
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
    GR_D3D_Shutdown();
}
