// The first picture's expected image, computed from the tile rules alone.
#pragma once

#include <cstdint>

#include "tests/gfx/gl_fixture.h"

inline constexpr int32_t kPictureWidth = 64;
inline constexpr int32_t kPictureHeight = 48;

// An RGBA word (red lowest) as a pixel.
Pixel PixelFromWord(uint32_t rgba);
// The colour of the window pixel (x, y): port 0 shows room x 0..32, port 1 room x 16..48, one
// pixel per room unit.
Pixel PictureExpectedAt(int32_t x, int32_t y);
