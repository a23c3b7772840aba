// Box-filter shrinking of RGBA pixel blocks, and the halving that the texture global scale asks.
#pragma once

#include <cstdint>

// Each destination pixel is the mean of the 2 x 2 source pixels at its 16.16 fixed-point
// source position. Destination and source may be the same block.
void Image_ScaleDown(int32_t newWidth, int32_t newHeight, uint8_t* destination, int32_t sourceWidth,
                     int32_t sourceHeight, const uint8_t* source);
// Halves the block in place once per factor of two of the scale, while both sides are at
// least 2.
void Image_HalveByScale(uint8_t* pixels, int32_t* width, int32_t* height, int32_t scale);
