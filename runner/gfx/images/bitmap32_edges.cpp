// The edge treatments of added images: the bottom-left colour becomes transparent, transparent
// pixels take the colour of an opaque neighbour, and with smoothing the pixels around
// transparent ones lose alpha.
#include "runner/gfx/images/bitmap32.h"

#include <cstring>

namespace {

uint32_t Rgb(const uint8_t* pixel) {
    return uint32_t(pixel[0]) | uint32_t(pixel[1]) << 8 | uint32_t(pixel[2]) << 16;
}

void RemoveBackground(uint8_t* pixels, int32_t width, int32_t height) {
    const uint32_t key = Rgb(pixels + size_t(height - 1) * size_t(width) * 4);
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i)
        if (Rgb(pixels + i * 4) == key) pixels[i * 4 + 3] = 0;
}

// Left, right, above, below: the first opaque one lends its colour.
void BleedColours(uint8_t* pixels, int32_t width, int32_t height) {
    const int32_t offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = pixels + (size_t(y) * size_t(width) + size_t(x)) * 4;
            if (pixel[3] != 0) continue;
            for (const auto& offset : offsets) {
                const int32_t nx = x + offset[0], ny = y + offset[1];
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const uint8_t* other = pixels + (size_t(ny) * size_t(width) + size_t(nx)) * 4;
                if (other[3] == 0) continue;
                std::memcpy(pixel, other, 3);
                break;
            }
        }
    }
}

// In place: a pixel brought to A = 0 earlier in the pass acts like any transparent pixel.
void SmoothEdges(uint8_t* pixels, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] != 0) continue;
            for (int32_t ny = y - 1; ny <= y + 1; ++ny) {
                for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    uint8_t& alpha = pixels[(size_t(ny) * size_t(width) + size_t(nx)) * 4 + 3];
                    if (alpha >= 32) alpha = uint8_t(alpha - 32);
                }
            }
        }
    }
}

} // namespace

void CBitmap32::ApplyEdgeTreatments(bool removeBackground, bool smooth) {
    if (!removeBackground || !m_valid || m_width == 0 || m_height == 0) return;
    RemoveBackground(m_pixels, m_width, m_height);
    BleedColours(m_pixels, m_width, m_height);
    if (smooth) SmoothEdges(m_pixels, m_width, m_height);
}
