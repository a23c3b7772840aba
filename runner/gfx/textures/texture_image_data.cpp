// Textures over undecoded image data (only the header is read) and over pixels.
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_image.h"
#include "runner/gfx/textures/texture_table.h"

#include "runner/core/system/console.h"
#include "runner/gfx/pages/embedded_images.h"
#include "runner/run/loader/loader_state.h"

#include <climits>
#include <cstring>

namespace {

uint32_t U32At(const uint8_t* data, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, data + at, 4);
    return v;
}

// The raw block's size and format; false when its header, or the pixels of a block within the
// largest texture size, do not fit the data.
bool RawBlockInfo(const uint8_t* data, uint32_t size, TextureImageInfo* info) {
    if (size < RAW_HEADER_SIZE) return false;
    const uint32_t width = U32At(data, 4);
    const uint32_t height = U32At(data, 8);
    if (width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX)) return false;
    info->format = U32At(data, 12) == 1 ? SURFACE_FORMAT_RGBA4UNORM : SURFACE_FORMAT_RGBA8UNORM;
    info->bitsPerPixel = info->format == SURFACE_FORMAT_RGBA8UNORM ? 32 : 16;
    info->width = int32_t(width);
    info->height = int32_t(height);
    if (info->width > g_TextureMaxSize || info->height > g_TextureMaxSize) return true;
    return uint64_t(width) * height * (uint32_t(info->bitsPerPixel) / 8) <= size - RAW_HEADER_SIZE;
}

} // namespace

GPUTexture* GR_Texture_CreateFromImageData(const uint8_t* imageData, uint32_t size,
                                           TextureImageInfo* info, uint32_t, bool scalable) {
    const ImageKind kind = Image_GetKind(imageData, size);
    if (kind == IMAGE_KIND_NONE) return nullptr;
    TextureImageInfo read;
    const bool known = kind == IMAGE_KIND_RAW
                           ? RawBlockInfo(imageData, size, &read)
                           : TextureImage_HeaderInfo(kind, imageData, size, &read);
    // A header that cannot be read, or a size beyond the largest texture, makes no texture:
    // nothing is decoded or allocated for it.
    if (!known || read.width <= 0 || read.height <= 0) {
        RunnerConsole->Output("an error occured\n");
        return nullptr;
    }
    if (read.width > g_TextureMaxSize || read.height > g_TextureMaxSize) {
        Texture_ReportOversize(read.width, read.height);
        return nullptr;
    }
    GPUTexture* texture = GR_GPUTexture_Create(0, 0, 0, 0, read.format);
    texture->width = read.width;
    texture->height = read.height;
    texture->imageData = imageData;
    texture->imageSize = size;
    texture->ownsImage = !Wad_Contains(imageData) && !EmbeddedImages_Contains(imageData);
    if (!scalable && kind != IMAGE_KIND_RAW && kind != IMAGE_KIND_DDS)
        texture->flags |= GPU_TEXTURE_NOT_SCALABLE;
    *info = read;
    return texture;
}

GPUTexture* GR_GPUTexture_FromPixels(const void* pixels, uint32_t size, int32_t width,
                                     int32_t height, TextureImageInfo* info, uint32_t format) {
    GPUTexture* texture = GR_GPUTexture_Create(width, height, 0, 0, format);
    Graphics::CopySurface(texture, width, height, pixels, size, format);
    info->width = texture->width;
    info->height = texture->height;
    info->format = format;
    info->bitsPerPixel = int32_t(SurfaceFormat_BytesPerPixel(format) * 8);
    return texture;
}
