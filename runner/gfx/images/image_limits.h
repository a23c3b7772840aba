// The largest image the decoders accept: no device takes a texture side beyond it, and the
// RGBA block of such an image still fits a 32-bit size.
#pragma once

#include <cstdint>

constexpr int64_t IMAGE_MAX_DIMENSION = 16384;

// Both sides at least 1 and at most IMAGE_MAX_DIMENSION.
inline bool Image_SizeAllowed(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= IMAGE_MAX_DIMENSION &&
           height <= IMAGE_MAX_DIMENSION;
}
