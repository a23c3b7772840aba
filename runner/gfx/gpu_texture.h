// The device-independent texture object and its GPU resources, made on first use and made
// again when the device they were made on is gone.
#pragma once

#include "platform/gpu/gpu.h"

#include <cstdint>

// GPUTexture flags.
constexpr uint32_t GPU_TEXTURE_NOT_SCALABLE = 0x2;
constexpr uint32_t GPU_TEXTURE_MIPMAPPED = 0x10;
constexpr uint32_t GPU_TEXTURE_RESIDENT = 0x80;
constexpr uint32_t GPU_TEXTURE_KEEP = 0x100;
constexpr uint32_t GPU_TEXTURE_DEPTH = 0x200;

// Creation flags of GR_GPUTexture_Create.
constexpr uint32_t TEXTURE_CREATE_RENDER_TARGET = 0x2;
constexpr uint32_t TEXTURE_CREATE_DEPTH = 0x4;
constexpr uint32_t TEXTURE_CREATE_MIPMAPPED = 0x20;
constexpr uint32_t TEXTURE_CREATE_KEEP = 0x40;

// Surface formats that textures are made in.
constexpr uint32_t SURFACE_FORMAT_RGBA8UNORM = 6;
constexpr uint32_t SURFACE_FORMAT_DEPTH = 8;

constexpr int32_t TEXTURE_MAX_DIMENSION = 16384;

struct D3DTextureResources {
    GpuTexture2DDesc desc;
    CGpuTexture2D* texture = nullptr;
    CGpuShaderResourceView* view = nullptr;
    CGpuRenderTargetView* targetView = nullptr;
    CGpuDepthStencilView* depthView = nullptr;
    uint32_t generation = 0;
};

struct GPUTexture {
    uint32_t format = 0;
    int32_t width = 1;
    int32_t height = 1;
    int32_t maxMipLevel = 0;
    int32_t textureId = -1;
    int32_t sampleCount = 1;
    uint32_t flags = 0;
    D3DTextureResources* resources = nullptr;
    uint8_t* pixels = nullptr; // width x height x bytes per pixel, the upload source
    bool renderTarget = false;
    GPUTexture* next = nullptr;
};

// The largest texture side of the device (2048 before there is one).
extern int32_t g_TextureMaxSize;
void GR_Texture_SetMaxSize();

// The GPU format and bytes per pixel of a surface format (no format: 0 and 1).
GpuFormat SurfaceFormat_ToGpu(uint32_t format);
uint32_t SurfaceFormat_BytesPerPixel(uint32_t format);

GPUTexture* GR_GPUTexture_Create(int32_t width, int32_t height, int32_t maxMipLevel,
                                 uint32_t creationFlags, uint32_t format);
// Makes the texture's resources from its pixels (or as a render or depth target).
void SetupD3DTexture(GPUTexture* texture);
// Makes the resources when there are none or they are stale.
void GR_Texture_EnsureD3D(GPUTexture* texture);
void GR_Texture_ReleaseD3D(GPUTexture* texture);
// Drops only the device copy; the texture can be made resident again.
void GR_Texture_ReleaseGPU(GPUTexture* texture);
// Destroys the texture; refused with a script error while it is a bound render target.
void GR_Surface_ReleaseGPU(GPUTexture* texture);
// Drops the device copies of every texture (without force, those not marked to be kept).
void GR_Texture_ReleaseAllGPU(bool force);

namespace Graphics {
// Copies pixels into the texture's pixel buffer (repeating the copy's last column and row
// beside it) and uploads them when the texture is resident.
bool CopySurface(GPUTexture* texture, int32_t width, int32_t height, const void* data,
                 uint32_t length, uint32_t format);
} // namespace Graphics
