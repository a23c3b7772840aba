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
constexpr uint32_t SURFACE_FORMAT_RGBA4UNORM = 11;

// D3DTextureResources flags.
constexpr uint32_t TEXTURE_RESOURCES_UNRESOLVED = 0x1; // multisampled drawing not yet resolved
constexpr uint32_t TEXTURE_RESOURCES_MULTISAMPLED = 0x2;
constexpr uint32_t TEXTURE_RESOURCES_MAY_MIPMAP = 0x4;
constexpr uint32_t TEXTURE_RESOURCES_MIP_CHAIN = 0x8;

// "mipenable" sampler values as SetupD3DTexture reads them; -1 keeps what was made.
constexpr int32_t MIP_MODE_NONE = -1;
constexpr int32_t MIP_MODE_OFF = 0;
constexpr int32_t MIP_MODE_ON = 1;
constexpr int32_t MIP_MODE_MARKED = 2;

constexpr int32_t TEXTURE_MAX_DIMENSION = 16384;

struct D3DTextureResources {
    GpuTexture2DDesc desc;
    CGpuTexture2D* texture = nullptr;
    CGpuShaderResourceView* view = nullptr;
    CGpuTexture2D* multisampled = nullptr; // render targets drawn with antialiasing
    CGpuRenderTargetView* targetView = nullptr;
    CGpuDepthStencilView* depthView = nullptr;
    uint32_t generation = 0;
    uint32_t flags = 0;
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
    // The undecoded image file, decoded only when resources are made; owned unless it lay
    // inside the game image or the embedded images when the texture was made.
    const uint8_t* imageData = nullptr;
    uint32_t imageSize = 0;
    bool ownsImage = false; // decided when the texture is made, while the game image is there
    bool renderTarget = false;
    GPUTexture* next = nullptr;
};

// The largest texture side of the device (2048 before there is one).
extern int32_t g_TextureMaxSize;
void GR_Texture_SetMaxSize();

// The GPU format and bytes per pixel of a surface format (no format: 0 and 1).
GpuFormat SurfaceFormat_ToGpu(uint32_t format);
uint32_t SurfaceFormat_BytesPerPixel(uint32_t format);

// Width or height 0 (or less) gives an empty object with only the format.
GPUTexture* GR_GPUTexture_Create(int32_t width, int32_t height, int32_t maxMipLevel,
                                 uint32_t creationFlags, uint32_t format);
// Makes the texture's resources from the given pixels, else its decoded image or its pixel
// buffer (or as a render or depth target), with a mip chain as the mip mode asks.
void SetupD3DTexture(GPUTexture* texture, int32_t mipMode = MIP_MODE_NONE,
                     const void* pixels = nullptr, int32_t width = 0, int32_t height = 0);
// Makes the resources again when there are none, they are stale or their mip chain does not
// fit the mip mode; else resolves multisampled drawing when asked.
void GR_Texture_EnsureD3D(GPUTexture* texture, bool resolve = true, int32_t mipMode = MIP_MODE_NONE,
                          const void* pixels = nullptr, int32_t width = 0, int32_t height = 0);
// Makes the texture resident with the "mipenable" state of stage 0.
void GR_Texture_Prepare(GPUTexture* texture);
// The same, uploading the given pixels (decoded on a worker) in place of the texture's image.
void GR_Texture_PrepareWithData(GPUTexture* texture, const void* pixels, int32_t width,
                                int32_t height);
// Uploads a rectangle of the pixel buffer; false without a texture or pixel buffer.
bool GR_Texture_UploadRect(GPUTexture* texture, int32_t x, int32_t y, int32_t width,
                           int32_t height);
void GR_Texture_ReleaseD3D(GPUTexture* texture);
// The message box for a texture larger than the largest allowed side.
void Texture_ReportOversize(int32_t width, int32_t height);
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
