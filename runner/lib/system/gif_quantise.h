// Colour reduction of GIF frames: the fixed 3-3-2 palette, and a palette of 256 colours learned
// per frame by a self-organising network with black, white and the first sampled colour kept.
#pragma once

#include <cstdint>
#include <vector>

struct GifRgb {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

// The fixed palette's 256 colours.
void GifPalette_Fixed(GifRgb (&palette)[256]);
// The fixed palette's index of a colour.
uint8_t GifPalette_FixedIndex(uint32_t r, uint32_t g, uint32_t b);

// Learns a palette from the pixels (RGBA bytes, at least 503 of them) and maps every pixel to
// the index of its nearest palette colour.
void GifPalette_Learn(const uint8_t* rgba, int32_t pixels, GifRgb (&palette)[256],
                      std::vector<uint8_t>& indices);
