// The first picture's expected image from the tile rules.
#include "tests/layer/picture_expected.h"

#include "tests/layer/layer_game.h"

namespace {

// The colour of the room point at a pixel centre: the tile rules applied by hand.
Pixel Expected(float rx, float ry) {
    const int32_t column = int32_t(rx) / 8;
    const int32_t row = int32_t(ry) / 8;
    const uint32_t cell = column < 5 && row < 6 ? PictureCell(column, row) : 0;
    const uint32_t tile = cell & 0x7FFFF;
    if (tile == 0) return PixelFromWord(0xFF000000 | kPictureRoomColour);
    // Where in the quad, 0..1 across and down; then where in the tile image.
    const float fx = (rx - float(column * 8)) / 8;
    const float fy = (ry - float(row * 8)) / 8;
    float u = fx, v = fy;
    if (cell & 0x40000000) {
        u = fy; // rotated: the left edge shows the image's top row turned
        v = 1 - fx;
    }
    if (cell & 0x10000000) u = 1 - u;
    if (cell & 0x20000000) v = 1 - v;
    const int32_t quadrant = (v < 0.5f ? 0 : 2) + (u < 0.5f ? 0 : 1);
    return PixelFromWord(kPictureQuadrants[tile][quadrant]);
}

} // namespace

Pixel PixelFromWord(uint32_t rgba) {
    return {uint8_t(rgba), uint8_t(rgba >> 8), uint8_t(rgba >> 16), uint8_t(rgba >> 24)};
}

Pixel PictureExpectedAt(int32_t x, int32_t y) {
    const float rx = x < 32 ? float(x) + 0.5f : float(x - 32 + 16) + 0.5f;
    return Expected(rx, float(y) + 0.5f);
}
