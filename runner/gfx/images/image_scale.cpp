// Box-filter shrinking of RGBA pixel blocks.
#include "runner/gfx/images/image_scale.h"

#include <algorithm>

// Shrinks an RGBA block by stepping through the source in 16.16 fixed point and averaging four
// neighbours per output pixel. Halving runs this repeatedly on one block, passing it as both
// source and destination. That works because a shrinking step never writes ahead of the pixels
// still to be read.
void Image_ScaleDown(int32_t newWidth, int32_t newHeight, uint8_t* destination, int32_t sourceWidth,
                     int32_t sourceHeight, const uint8_t* source) {
    if (newWidth <= 0 || newHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return;
    // For 5 columns shrunk to 2 the step is 163840, or 2.5, so the output columns start at source
    // columns 0 and 2.
    const int64_t stepX = (int64_t(sourceWidth) * 65536) / newWidth;
    const int64_t stepY = (int64_t(sourceHeight) * 65536) / newHeight;
    const size_t pitch = size_t(sourceWidth) * 4;
    uint8_t* out = destination;
    int64_t y = 0;
    for (int32_t i = 0; i < newHeight; ++i, y += stepY) {
        const int64_t row = y >> 16;
        // The second row and column stay inside the source when the size is not shrunk.
        const uint8_t* top = source + size_t(row) * pitch;
        const uint8_t* bottom =
            source + size_t(std::min<int64_t>(row + 1, sourceHeight - 1)) * pitch;
        int64_t x = 0;
        for (int32_t j = 0; j < newWidth; ++j, x += stepX) {
            const size_t left = size_t(x >> 16) * 4;
            const size_t right = size_t(std::min<int64_t>((x >> 16) + 1, sourceWidth - 1)) * 4;
            uint8_t pixel[4];
            for (int32_t c = 0; c < 4; ++c)
                pixel[c] = uint8_t(
                    (top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c]) / 4);
            for (int32_t c = 0; c < 4; ++c)
                *out++ = pixel[c];
        }
    }
}

void Image_HalveByScale(uint8_t* pixels, int32_t* width, int32_t* height, int32_t scale) {
    // A 7 x 5 block at scale 4 becomes 3 x 2, then 1 x 1.
    while (scale >= 2 && *width >= 2 && *height >= 2) {
        Image_ScaleDown(*width / 2, *height / 2, pixels, *width, *height, pixels);
        *width /= 2;
        *height /= 2;
        scale /= 2;
    }
}
