// The texture code's use of the image decoders: sizes from headers, decodes and decode jobs.
#include "runner/gfx/images/image_astc.h"
#include "runner/gfx/images/image_async.h"
#include "runner/gfx/images/image_dds.h"
#include "runner/gfx/images/image_gif.h"
#include "runner/gfx/images/image_jpeg.h"
#include "runner/gfx/images/image_png.h"
#include "runner/gfx/images/qoif.h"
#include "runner/gfx/textures/gpu_texture.h"
#include "runner/gfx/textures/texture_image.h"
#include "runner/gfx/textures/texture_table.h"

#include <cstring>

// Sends each image kind to its own decoder, so that callers need to know only the kind. The kind
// ties the calls together: pixels from TextureImage_Decode must go back to TextureImage_FreePixels
// with the same kind, because each decoder has its own release. Decode jobs use the same dispatch
// but cover fewer kinds. A kind without a case gives false, null or no action.
uint32_t TextureImage_Magic(const uint8_t* data, uint32_t size) {
    if (!data || size < 4) return 0;
    uint32_t magic;
    // The copy allows data at an unaligned address; the value follows the machine's byte order.
    std::memcpy(&magic, data, 4);
    return magic;
}

bool TextureImage_HeaderInfo(ImageKind kind, const uint8_t* data, uint32_t size,
                             TextureImageInfo* info) {
    // These defaults are written before the header is read, so info is changed even when the
    // result is false. DDS is the one kind that replaces the format.
    info->format = SURFACE_FORMAT_RGBA8UNORM;
    info->bitsPerPixel = 32;
    switch (kind) {
    case IMAGE_KIND_PNG:
        return ReadPNG_GetSize(data, size, &info->width, &info->height);
    case IMAGE_KIND_GIF:
        return GIF_GetSize(data, size, &info->width, &info->height);
    case IMAGE_KIND_JPEG:
        return JPEG_GetSize(data, size, &info->width, &info->height);
    case IMAGE_KIND_QOIF:
        return QOIF_GetSize(data, size, &info->width, &info->height);
    case IMAGE_KIND_DDS: {
        int32_t format = 0;
        if (!DDS_GetInfo(data, size, &info->width, &info->height, &format)) return false;
        info->format = uint32_t(format);
        info->bitsPerPixel = 16;
        return true;
    }
    case IMAGE_KIND_ASTC:
        return ASTC_GetSize(data, size, &info->width, &info->height);
    default:
        return false;
    }
}

uint8_t* TextureImage_Decode(ImageKind kind, const uint8_t* data, uint32_t size, bool scalable,
                             int32_t* width, int32_t* height) {
    switch (kind) {
    case IMAGE_KIND_PNG:
        return ReadPNGFromMemory(data, size, width, height, scalable);
    case IMAGE_KIND_GIF:
        return ReadGIF(data, size, width, height, false, false);
    case IMAGE_KIND_JPEG:
        return ReadJPEG(data, size, width, height);
    case IMAGE_KIND_QOIF:
        return QOIF_Decode(data, size, width, height);
    case IMAGE_KIND_DDS:
        // The size goes in by value here, so width and height must be set before the call;
        // ReadSource fills them from the texture. The other decoders are given the pointers to
        // write to.
        return DDS_GetPixels(data, size, *width, *height);
    case IMAGE_KIND_ASTC:
        return ASTC_Decode(data, size, width, height);
    default:
        return nullptr;
    }
}

void TextureImage_FreePixels(ImageKind kind, uint8_t* pixels) {
    switch (kind) {
    case IMAGE_KIND_PNG:
        // The pointer is not used: the call releases the PNG decoder as a whole, so be done with
        // PNG pixels before calling it.
        ReadPNG_FreeDecoder();
        break;
    case IMAGE_KIND_GIF:
        ReadGIF_FreePixels(pixels);
        break;
    case IMAGE_KIND_JPEG:
        ReadJPEG_FreePixels(pixels);
        break;
    case IMAGE_KIND_QOIF:
        QOIF_FreePixels(pixels);
        break;
    case IMAGE_KIND_DDS:
        DDS_FreePixels(pixels);
        break;
    case IMAGE_KIND_ASTC:
        ASTC_FreePixels(pixels);
        break;
    default:
        break;
    }
}

bool TextureImage_DecodeAsync(ImageKind kind, const uint8_t* data, uint32_t size,
                              TextureDecodeCallback callback, uint64_t user) {
    switch (kind) {
    case IMAGE_KIND_PNG:
        return ReadPNGAsync(data, size, callback, user, -1, false);
    case IMAGE_KIND_GIF:
        return ReadGIFAsync(data, size, callback, user, -1, false);
    case IMAGE_KIND_JPEG:
        return ReadJPEGAsync(data, size, callback, user, -1, false);
    case IMAGE_KIND_QOIF:
        return QOIF_DecodeAsync(data, size, callback, user, -1, false);
    // DDS, ASTC and raw blocks end here, so false can mean that the kind has no job, not that the
    // data is bad.
    default:
        return false;
    }
}
