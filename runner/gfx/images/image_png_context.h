// The PNG decode context that the synchronous and asynchronous PNG paths share: one per
// decode, over a file held in memory.
#pragma once

#include <cstdint>

struct png_struct_def;
struct png_info_def;

struct PNGDecodeContext {
    bool error = false;
    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    png_struct_def* png = nullptr;
    png_info_def* info = nullptr;
    png_info_def* endInfo = nullptr;
    // The RGBA pixels; a block given before the read is the caller's and is decoded into.
    uint8_t* pixels = nullptr;
    bool ownsPixels = false;
    uint8_t** rows = nullptr;
    uint32_t cursor = 0;
};

// Reads the header (and, unless headerOnly, the whole image into the pixels); false with the
// error flag set and the report printed when the data is not a PNG libpng can read.
bool ReadPNG(PNGDecodeContext* context, bool headerOnly);
// Destroys the libpng structures and the row pointers, and the pixels the context owns.
void PNGContext_Release(PNGDecodeContext* context);
