// Image kinds by their first bytes: the exact four-byte values first, then JPEG and DDS.
#include "runner/gfx/texture_image_kind.h"

#include <cstring>

// Reads the leading four bytes and matches them against the known values; null or short data reads
// as 0, which ends as IMAGE_KIND_NONE.
uint32_t TextureImage_Magic(const uint8_t* data, uint32_t size) {
    if (!data || size < 4) return 0;
    uint32_t magic;
    std::memcpy(&magic, data, 4);
    return magic;
}

TextureImageKind TextureImage_Kind(const uint8_t* data, uint32_t size) {
    const uint32_t magic = TextureImage_Magic(data, size);
    switch (magic) {
    case IMAGE_MAGIC_RAW:
        return IMAGE_KIND_RAW;
    case IMAGE_MAGIC_GIF:
        return IMAGE_KIND_GIF;
    case IMAGE_MAGIC_PNG:
        return IMAGE_KIND_PNG;
    case IMAGE_MAGIC_QOIF:
    case IMAGE_MAGIC_QOZ2:
        return IMAGE_KIND_QOIF;
    default:
        break;
    }
    // JPEG fixes only the first three bytes: FF D8 FF E0 reads as 0xE0FFD8FF and masks to
    // 0xFFD8FF.
    if ((magic & 0xFFFFFF) == 0xFFD8FF) return IMAGE_KIND_JPEG;
    if (magic == IMAGE_MAGIC_DDS) return IMAGE_KIND_DDS;
    return IMAGE_KIND_NONE;
}
