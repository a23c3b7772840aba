// The ScreenTexture and the default stage texture.
#include "runner/gfx/device/device_textures.h"

#include "runner/gfx/device/display_device.h"
#include "runner/gfx/textures/gpu_texture.h"

#include <algorithm>
#include <vector>

// Creates, swaps and frees the two textures the device keeps for itself. GR_ScreenTexture_Create
// either borrows the back buffer or gives the ScreenTexture its own storage, and the other
// ScreenTexture functions tell the two cases apart by comparing texture pointers. Borrowed
// resources carry their own references, so releasing them leaves the device's back buffer alive.
GPUTexture* g_ScreenTexture = nullptr;
GPUTexture* g_DefaultStageTexture = nullptr;

namespace {

bool BackBufferFits(const GPUTexture* screen) {
    const DisplayDevice& d = g_DisplayDevice;
    // A multisampled display is refused here, so its ScreenTexture gets storage of its own.
    if (!d.backBuffer || !d.backBufferView || d.antialiasLevel > 0) return false;
    const GpuTexture2DDesc& desc = d.backBuffer->GetDesc();
    return int64_t{desc.width} == screen->width && int64_t{desc.height} == screen->height;
}

// The back buffer and its view as the texture's resources; it has nothing to sample.
void UseBackBuffer(GPUTexture* screen) {
    const DisplayDevice& d = g_DisplayDevice;
    auto* r = new D3DTextureResources();
    r->desc = d.backBuffer->GetDesc();
    r->texture = d.backBuffer;
    // One reference is added for the texture and one for the view, because GPUTexture's resources
    // now share them with g_DisplayDevice.
    r->texture->AddRef();
    r->targetView = d.backBufferView;
    r->targetView->AddRef();
    r->generation = d.generation;
    screen->resources = r;
}

} // namespace

void GR_ScreenTexture_Create() {
    const DisplayDevice& d = g_DisplayDevice;
    // A window side of 0 or less is raised to 1, so the texture has at least one pixel.
    g_ScreenTexture = GR_GPUTexture_Create(
        d.windowWidth > 0 ? d.windowWidth : 1, d.windowHeight > 0 ? d.windowHeight : 1, 1,
        TEXTURE_CREATE_RENDER_TARGET | TEXTURE_CREATE_DEPTH | TEXTURE_CREATE_KEEP,
        SURFACE_FORMAT_RGBA8UNORM);
    if (BackBufferFits(g_ScreenTexture))
        UseBackBuffer(g_ScreenTexture);
    else
        GR_Texture_EnsureD3D(g_ScreenTexture);
}

bool GR_ScreenTexture_IsBackBuffer() {
    const D3DTextureResources* r = g_ScreenTexture ? g_ScreenTexture->resources : nullptr;
    return r && r->texture && r->texture == g_DisplayDevice.backBuffer;
}

void GR_ScreenTexture_ReleaseBackBuffer() {
    if (GR_ScreenTexture_IsBackBuffer()) GR_Texture_ReleaseD3D(g_ScreenTexture);
}

void GR_ScreenTexture_LeaveBackBuffer() {
    if (!GR_ScreenTexture_IsBackBuffer()) return;
    const DisplayDevice& d = g_DisplayDevice;
    // The borrowed resources must go before new ones are made. The copy below can still read
    // d.backBuffer, which keeps its own reference.
    GR_Texture_ReleaseD3D(g_ScreenTexture);
    GR_Texture_EnsureD3D(g_ScreenTexture);
    if (g_ScreenTexture->resources && d.backBuffer)
        d.context->CopySubresourceRegion(g_ScreenTexture->resources->texture, 0, 0, 0, 0,
                                         d.backBuffer, 0, nullptr);
}

void GR_ScreenTexture_Recreate() {
    GR_Surface_ReleaseGPU(g_ScreenTexture);
    g_ScreenTexture = nullptr;
    GR_ScreenTexture_Create();
}

void GR_DefaultStageTexture_Create() {
    // The side is normally 16, which makes 16 x 16 x 4 = 1024 bytes of 0xFF, or less if the
    // device's limit is smaller.
    const int32_t side = std::min(g_TextureMaxSize, 16);
    g_DefaultStageTexture = GR_GPUTexture_Create(side, side, 1, 0, SURFACE_FORMAT_RGBA8UNORM);
    const std::vector<uint8_t> white(size_t(side) * size_t(side) * 4, 0xFF);
    Graphics::CopySurface(g_DefaultStageTexture, side, side, white.data(), uint32_t(white.size()),
                          SURFACE_FORMAT_RGBA8UNORM);
}

void GR_DefaultTextures_Free() {
    GR_Surface_ReleaseGPU(g_DefaultStageTexture);
    g_DefaultStageTexture = nullptr;
    GR_Surface_ReleaseGPU(g_ScreenTexture);
    g_ScreenTexture = nullptr;
}

void GR_DefaultTextures_Create() {
    // Freeing first lets this run again without leaving old textures behind.
    GR_DefaultTextures_Free();
    GR_DefaultStageTexture_Create();
    GR_ScreenTexture_Create();
}
