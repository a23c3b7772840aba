// Fuzzes the image entry: the kind told from the first bytes, that kind's size query and its
// decoder. A decoded image must have the size its query gave, and every byte of its block is
// read. A libjpeg error is a script error on the main thread, raised once the decoder has
// released everything. An input whose size query gives more than 4096 x 4096 pixels is not
// decoded.
#include <cstdint>
#include <cstdlib>

#include "runner/code/errors/script_exception.h"
#include "runner/gfx/images/image_astc.h"
#include "runner/gfx/images/image_dds.h"
#include "runner/gfx/images/image_gif.h"
#include "runner/gfx/images/image_jpeg.h"
#include "runner/gfx/images/image_kind.h"
#include "runner/gfx/images/image_png.h"
#include "runner/gfx/images/qoif.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The largest image an input may decode: a small file may declare a screen of 16384 x 16384
// (a GIF's logical screen is not bounded by its frames), whose block alone would take seconds.
constexpr int64_t kMaxPixels = 4096 * 4096;

bool Setup() {
    Fuzz_Start();
    return true;
}

void Touch(const uint8_t* pixels, uint64_t bytes) {
    uint32_t sum = 0;
    for (uint64_t i = 0; i < bytes; ++i)
        sum += pixels[i];
    volatile uint32_t sink = sum;
    (void)sink;
}

// Checks a decode against the size query and releases the block. The decoder's size is read by
// reference, after the decoder of the same call has written it.
void Check(uint8_t* pixels, const int32_t& width, const int32_t& height, bool sized,
           int32_t sizedWidth, int32_t sizedHeight, void (*release)(uint8_t*)) {
    if (!pixels) return;
    if (!sized || width != sizedWidth || height != sizedHeight || width <= 0 || height <= 0)
        std::abort();
    Touch(pixels, uint64_t(width) * uint64_t(height) * 4);
    release(pixels);
}

void Decode(const uint8_t* data, size_t size) {
    const uint32_t length = uint32_t(size);
    int32_t sizedWidth = -1, sizedHeight = -1, width = -1, height = -1;
    const bool sized = Image_GetSize(data, length, &sizedWidth, &sizedHeight);
    if (sized && int64_t(sizedWidth) * sizedHeight > kMaxPixels) return;
    switch (Image_GetKind(data, length)) {
    case IMAGE_KIND_PNG: {
        const uint8_t* pixels = ReadPNGFromMemory(data, length, &width, &height, false);
        if (pixels) {
            if (!sized || width != sizedWidth || height != sizedHeight) std::abort();
            Touch(pixels, uint64_t(width) * uint64_t(height) * 4);
        } else if (width != -1 || height != -1) {
            std::abort();
        }
        ReadPNG_FreeDecoder();
        break;
    }
    case IMAGE_KIND_JPEG:
        Check(ReadJPEG(data, length, &width, &height), width, height, sized, sizedWidth,
              sizedHeight, ReadJPEG_FreePixels);
        break;
    case IMAGE_KIND_GIF:
        Check(ReadGIF(data, length, &width, &height, false, (size & 1) != 0), width, height, sized,
              sizedWidth, sizedHeight, ReadGIF_FreePixels);
        break;
    case IMAGE_KIND_QOIF:
        Check(QOIF_Decode(data, length, &width, &height), width, height, sized, sizedWidth,
              sizedHeight, QOIF_FreePixels);
        break;
    case IMAGE_KIND_ASTC:
        Check(ASTC_Decode(data, length, &width, &height), width, height, sized, sizedWidth,
              sizedHeight, ASTC_FreePixels);
        break;
    case IMAGE_KIND_DDS: {
        int32_t format = 0;
        if (DDS_GetInfo(data, length, &width, &height, &format)) {
            uint8_t* blocks = DDS_GetPixels(data, length, width, height);
            if (blocks) Touch(blocks, uint64_t(width) * uint64_t(height));
            DDS_FreePixels(blocks);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = Setup();
    (void)ready;
    try {
        Decode(data, size);
    } catch (VVLFCException&) {
        if (Image_GetKind(data, uint32_t(size)) != IMAGE_KIND_JPEG) std::abort();
    }
    Fuzz_Collect();
    return 0;
}
