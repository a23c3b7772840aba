// ASTC decoding through the ASTC codec library, one decompress-only context per image.
#include "runner/gfx/images/image_astc.h"

#include <astcenc.h>

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/images/image_limits.h"

namespace {

// Checks an ASTC file's header and has the codec library expand its blocks to 8-bit RGBA. Both
// entry points parse through ReadHeader; ASTC_GetSize stops there, while ASTC_Decode also checks
// the shape and the data length before it makes a codec context. The pixel block goes to the
// caller on success and is freed when decoding fails.
constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kBlockBytes = 16;

struct AstcHeader {
    uint32_t blockX, blockY, blockZ;
    uint32_t width, height, depth;
};

uint32_t Word24(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Refuses only null data, short data and a wrong magic. Block and image sizes are passed on
// unchecked, so ASTC_GetSize can succeed on a file that ASTC_Decode refuses.
bool ReadHeader(const void* data, uint32_t size, AstcHeader* header) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < kHeaderSize) return false;
    if ((uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) !=
        ASTC_MAGIC)
        return false;
    *header = {p[4], p[5], p[6], Word24(p + 7), Word24(p + 10), Word24(p + 13)};
    return true;
}

// The context frees itself with the scope.
struct ContextScope {
    astcenc_context* context = nullptr;
    ~ContextScope() {
        if (context) astcenc_context_free(context);
    }
};

} // namespace

bool ASTC_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    AstcHeader header;
    if (!ReadHeader(data, size, &header)) return false;
    *width = int32_t(header.width);
    *height = int32_t(header.height);
    return true;
}

uint8_t* ASTC_Decode(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    AstcHeader h;
    if (!ReadHeader(data, size, &h) || h.blockZ != 1 || h.depth != 1 ||
        !Image_SizeAllowed(h.width, h.height) || h.blockX == 0 || h.blockY == 0)
        return nullptr;
    // Partly filled blocks at the right and bottom count as whole: 100 x 50 in 8 x 8 blocks is 13
    // x 7 = 91 blocks, or 1456 bytes. The zero checks above keep the divisors valid.
    const uint64_t blocks =
        uint64_t((h.width + h.blockX - 1) / h.blockX) * ((h.height + h.blockY - 1) / h.blockY);
    // The subtraction cannot wrap, as ReadHeader has required at least 16 bytes. Extra bytes after
    // the blocks are accepted.
    if (blocks * kBlockBytes > size - kHeaderSize) return nullptr;
    astcenc_config config;
    if (astcenc_config_init(ASTCENC_PRF_LDR, h.blockX, h.blockY, 1, ASTCENC_PRE_FASTEST,
                            ASTCENC_FLG_DECOMPRESS_ONLY, &config) != ASTCENC_SUCCESS)
        return nullptr;
    ContextScope scope;
    // The context is made for one thread, which is why the decode call below passes thread index
    // 0.
    if (astcenc_context_alloc(&config, 1, &scope.context) != ASTCENC_SUCCESS) return nullptr;
    auto* pixels = static_cast<uint8_t*>(MM_ALLOC(uint64_t(h.width) * h.height * 4, false));
    void* slices[1] = {pixels};
    astcenc_image image{h.width, h.height, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle rgba{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const auto* blockData = static_cast<const uint8_t*>(data) + kHeaderSize;
    if (astcenc_decompress_image(scope.context, blockData, size_t(blocks * kBlockBytes), &image,
                                 &rgba, 0) != ASTCENC_SUCCESS) {
        MM_FREE(pixels);
        return nullptr;
    }
    *width = int32_t(h.width);
    *height = int32_t(h.height);
    return pixels;
}

void ASTC_FreePixels(uint8_t* pixels) {
    MM_FREE(pixels);
}
