// The kind of an image held in memory, told from its first four bytes, and the size query of
// each kind.
#pragma once

#include <cstdint>

enum ImageKind : int32_t {
    IMAGE_KIND_NONE = 0,
    IMAGE_KIND_RAW,
    IMAGE_KIND_GIF,
    IMAGE_KIND_PNG,
    IMAGE_KIND_QOIF,
    IMAGE_KIND_JPEG,
    IMAGE_KIND_DDS,
    IMAGE_KIND_ASTC,
};

// The four-byte values are tested first, then JPEG's three bytes, then DDS; fewer than four
// bytes are no image.
ImageKind Image_GetKind(const void* data, uint32_t size);
// The dimensions through the kind's size query; false for raw data, no image, or a failed
// query.
bool Image_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
