// GPUTexture objects and their resources: creation, pixel copies, lazy GPU resources and
// release.
#include "runner/gfx/textures/gpu_texture.h"

#include "runner/core/errors/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/system/console.h"
#include "runner/gfx/device/device_textures.h"
#include "runner/gfx/device/display_device.h"
#include "runner/gfx/device/gpu_check.h"
#include "runner/gfx/device/render_target.h"
#include "runner/gfx/pages/texture_load_manager.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/textures/texture_stage.h"
#include "runner/gfx/textures/texture_table.h"
#include "runner/gfx/vertex/vertex_batch.h"
#include "runner/run/window/show_message.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Creates texture objects, fills their CPU pixel buffers and tears down their device copies. Each
// object goes on one linked list, which the mass release walks and destruction unlinks from.
// GR_GPUTexture_Create makes no device resources; CopySurface writes the pixel buffer and uploads
// it only if a device texture already exists. Releasing has two depths: GR_Texture_ReleaseGPU
// drops the device copy and keeps the object with its pixels, while GR_Surface_ReleaseGPU destroys
// the object too. This limit clips new ordinary textures, so it should be set from the device
// before they are created.
int32_t g_TextureMaxSize = 2048;

namespace {

struct FormatRow {
    GpuFormat gpu;
    uint32_t bytes;
};

// By surface format 0 to 16.
constexpr FormatRow kFormats[17] = {
    {GPU_FORMAT_UNKNOWN, 1},
    {GPU_FORMAT_BC1_UNORM, 8},
    {GPU_FORMAT_BC1_UNORM, 8},
    {GPU_FORMAT_BC2_UNORM, 16},
    {GPU_FORMAT_BC2_UNORM, 16},
    {GPU_FORMAT_BC3_UNORM, 16},
    {GPU_FORMAT_R8G8B8A8_UNORM, 4},
    {GPU_FORMAT_UNKNOWN, 1},
    {GPU_FORMAT_R24G8_TYPELESS, 4},
    {GPU_FORMAT_R16_FLOAT, 2},
    {GPU_FORMAT_R32_FLOAT, 4},
    {GPU_FORMAT_B4G4R4A4_UNORM, 2},
    {GPU_FORMAT_R8_UNORM, 1},
    {GPU_FORMAT_R8G8_UNORM, 2},
    {GPU_FORMAT_R16G16B16A16_FLOAT, 8},
    {GPU_FORMAT_R32G32B32A32_FLOAT, 16},
    {GPU_FORMAT_BC7_UNORM, 16},
};

GPUTexture* g_textures = nullptr; // newest first

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
template <typename T> void Release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Walks the links rather than the nodes, so removing the head needs no special case. A texture
// that is not on the list changes nothing.
void Unlink(GPUTexture* texture) {
    for (GPUTexture** link = &g_textures; *link; link = &(*link)->next) {
        if (*link == texture) {
            *link = texture->next;
            return;
        }
    }
}

} // namespace

// Reads the feature level, so the device must have been set up first. Textures created earlier
// keep the size they were clipped to.
void GR_Texture_SetMaxSize() {
    switch (g_DisplayDevice.featureLevel) {
    case GPU_FEATURE_LEVEL_9_3:
        g_TextureMaxSize = 4096;
        break;
    case GPU_FEATURE_LEVEL_10_0:
    case GPU_FEATURE_LEVEL_10_1:
        g_TextureMaxSize = 8192;
        break;
    case GPU_FEATURE_LEVEL_11_0:
    case GPU_FEATURE_LEVEL_11_1:
        g_TextureMaxSize = 16384;
        break;
    default:
        g_TextureMaxSize = 2048;
        break;
    }
}

GpuFormat SurfaceFormat_ToGpu(uint32_t format) {
    return format < 17 ? kFormats[format].gpu : GPU_FORMAT_UNKNOWN;
}

uint32_t SurfaceFormat_BytesPerPixel(uint32_t format) {
    return format < 17 ? kFormats[format].bytes : 1;
}

GPUTexture* GR_GPUTexture_Create(int32_t width, int32_t height, int32_t maxMipLevel,
                                 uint32_t creationFlags, uint32_t format) {
    GPUTexture* texture = new GPUTexture();
    texture->format = format;
    // Linked before the size check, so empty objects are on the list as well and are destroyed the
    // same way.
    texture->next = g_textures;
    g_textures = texture;
    if (width <= 0 || height <= 0) return texture;
    const bool target = creationFlags & TEXTURE_CREATE_RENDER_TARGET;
    // A render target request wins: with both creation flags set, the depth flag is dropped.
    const bool depth = !target && (creationFlags & TEXTURE_CREATE_DEPTH);
    if (creationFlags & TEXTURE_CREATE_MIPMAPPED) texture->flags |= GPU_TEXTURE_MIPMAPPED;
    if (creationFlags & TEXTURE_CREATE_KEEP) texture->flags |= GPU_TEXTURE_KEEP;
    if (depth) texture->flags |= GPU_TEXTURE_DEPTH;
    texture->renderTarget = target;
    // Targets are drawn into rather than uploaded, so they get no pixel buffer, and their size is
    // not clipped to g_TextureMaxSize.
    if (target || depth) {
        texture->width = width;
        texture->height = height;
        return texture;
    }
    // The stored size can be smaller than the one asked for: with a limit of 2048, a request for
    // 3000 x 1000 becomes 2048 x 1000. Code that computes pitches must use the stored size.
    texture->width = std::min(width, g_TextureMaxSize);
    texture->height = std::min(height, g_TextureMaxSize);
    texture->maxMipLevel = maxMipLevel;
    // Widened to 64 bits before multiplying: 16384 x 16384 at 16 bytes is 2^32, which would wrap
    // to 0 in 32 bits.
    const uint64_t bytes =
        uint64_t(texture->width) * uint64_t(texture->height) * SurfaceFormat_BytesPerPixel(format);
    texture->pixels = static_cast<uint8_t*>(MemoryManager::Alloc(bytes, __FILE__, __LINE__, false));
    return texture;
}

void GR_Texture_ReleaseD3D(GPUTexture* texture) {
    D3DTextureResources* r = texture->resources;
    if (!r) return;
    Release(r->view);
    Release(r->targetView);
    Release(r->depthView);
    Release(r->texture);
    Release(r->multisampled);
    delete r;
    texture->resources = nullptr;
    // The flush report and group update run only for a texture marked resident, and clearing the
    // flag keeps them from running twice for one residency.
    if (!(texture->flags & GPU_TEXTURE_RESIDENT)) return;
    texture->flags &= ~GPU_TEXTURE_RESIDENT;
    Texture_ReportFlushed(texture->textureId, texture->width, texture->height);
    GR_Texture_UpdateGroupStatus(texture->textureId);
}

void Texture_ReportOversize(int32_t width, int32_t height) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is "
                  "bigger than the maximum allowable dimension (%d)\n",
                  width, height, TEXTURE_MAX_DIMENSION);
    ShowMessage(text);
}

// The vertex builder and render target code are told first, while the resources still exist. The
// pixel buffer and image data stay, so the resources can be made again.
void GR_Texture_ReleaseGPU(GPUTexture* texture) {
    VertexBuilder_ForgetTexture(texture);
    GR_RenderTarget_Forget(texture);
    GR_Texture_ReleaseD3D(texture);
}

void GR_Surface_ReleaseGPU(GPUTexture* texture) {
    if (!texture) return;
    RenderStateManager::ForgetTexture(texture);
    VertexBuilder_ForgetTexture(texture);
    // Refusing here leaves the object alive and on the list. The screen texture is exempt from the
    // check.
    if (texture != g_ScreenTexture && GR_RenderTarget_IsBound(texture)) {
        Error_Report("Cannot free this surface - call surface_reset_target before calling "
                     "surface_free\n");
        return;
    }
    GR_RenderTarget_Forget(texture);
    // Clears the texture from the eight stages, in both the render state manager and the stage
    // bindings, before the object is deleted, so no stage keeps a dangling pointer.
    for (int32_t stage = 0; stage < 8; ++stage) {
        if (GR_Texture_GetStageBinding(stage) != texture) continue;
        RenderStateManager::SetStageTexture(stage, nullptr);
        GR_Texture_BindStage(stage, nullptr, false);
    }
    GR_Texture_ReleaseD3D(texture);
    // Image data that is not owned lies inside a larger block, so freeing it here would corrupt
    // memory that belongs to something else.
    if (texture->ownsImage) MemoryManager::Free(const_cast<uint8_t*>(texture->imageData));
    MemoryManager::Free(texture->pixels);
    // Must come before the delete, or the next walk of the list would read freed memory.
    Unlink(texture);
    delete texture;
}

void GR_Texture_ReleaseAllGPU(bool force) {
    // The walk can read next after the release because GR_Texture_ReleaseGPU neither unlinks nor
    // deletes the object.
    for (GPUTexture* texture = g_textures; texture; texture = texture->next)
        if (force || !(texture->flags & GPU_TEXTURE_KEEP)) GR_Texture_ReleaseGPU(texture);
}

bool Graphics::CopySurface(GPUTexture* texture, int32_t width, int32_t height, const void* data,
                           uint32_t length, uint32_t format) {
    if (texture->width == 0 || texture->height == 0 || width == 0 || height == 0) return true;
    if (format != texture->format) {
        RunnerConsole->Output(
            "Graphics::CopySurface - source buffer does not match format of destination "
            "texture\n");
        return false;
    }
    const uint32_t bpp = SurfaceFormat_BytesPerPixel(format);
    // Only the overlap of source and texture is copied; a larger source loses its right columns
    // and bottom rows.
    const int32_t rows = std::min(texture->height, height);
    const int32_t columns = std::min(texture->width, width);
    // Counts full source rows, since the copy steps through the source by its own width even when
    // fewer columns are kept.
    if (uint64_t(length) < uint64_t(bpp) * uint64_t(rows) * uint64_t(width)) {
        RunnerConsole->Output("Graphics::CopySurface - source buffer does not have enough data "
                              "for specified width/height\n");
        return false;
    }
    const auto* source = static_cast<const uint8_t*>(data);
    const size_t sourcePitch = size_t(width) * bpp;
    const size_t pitch = size_t(texture->width) * bpp;
    uint8_t* pixels = texture->pixels;
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* row = pixels + size_t(y) * pitch;
        std::memcpy(row, source + size_t(y) * sourcePitch, size_t(columns) * bpp);
        // Repeats the last copied pixel one column further, so filtering at the edge blends with
        // the same colour. A 100 x 50 copy into a 128 x 64 texture fills column 100 from column
        // 99; columns from 101 on are left alone.
        if (width < texture->width)
            std::memcpy(row + size_t(columns) * bpp, row + size_t(columns - 1) * bpp, bpp);
    }
    // Does the same downwards: in that example row 50 repeats row 49, and the inner test fills the
    // corner pixel at (100, 50).
    if (height < texture->height) {
        uint8_t* below = pixels + size_t(rows) * pitch;
        std::memcpy(below, source + size_t(rows - 1) * sourcePitch, size_t(columns) * bpp);
        if (width < texture->width)
            std::memcpy(below + size_t(columns) * bpp, below + size_t(columns - 1) * bpp, bpp);
    }
    // Sends the whole buffer, not just the copied part. Without a device texture the pixels simply
    // wait in the buffer.
    if (texture->resources && texture->resources->texture)
        g_DisplayDevice.context->UpdateSubresource(texture->resources->texture, 0, nullptr, pixels,
                                                   uint32_t(pitch),
                                                   uint32_t(pitch) * uint32_t(texture->height));
    return true;
}
