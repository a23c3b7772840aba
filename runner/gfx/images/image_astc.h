// ASTC texture files: a 16-byte header (the magic, the block size and the image size) and the
// compressed blocks, decoded to RGBA pixels for a device that cannot sample them.
#pragma once

#include <cstdint>

// The first four bytes, 13 AB A1 5C, read as a little-endian word.
constexpr uint32_t ASTC_MAGIC = 0x5CA1AB13;

// The header's width and height (24-bit little-endian words at bytes 7 and 10); false when the
// data is too short to hold the header.
bool ASTC_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
// RGBA pixels of a two-dimensional low-dynamic-range image (the caller's, freed with
// ASTC_FreePixels), or null when the header or the blocks are not whole. Width and height are
// written only on success.
uint8_t* ASTC_Decode(const void* data, uint32_t size, int32_t* width, int32_t* height);
void ASTC_FreePixels(uint8_t* pixels);
