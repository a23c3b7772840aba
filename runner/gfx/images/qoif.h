// The runner's own texture image format: "qoif" (a header and an opcode stream) and "qoz2" (a
// header and a bzip2 stream holding a whole qoif file).
#pragma once

#include <cstdint>

// The first four bytes of each variant, read as a little-endian word.
constexpr uint32_t QOIF_MAGIC = 0x716F6966;
constexpr uint32_t QOZ2_MAGIC = 0x716F7A32;

// RGBA pixels of the image (the caller's, freed with QOIF_FreePixels), or null. Width and
// height are written only on success.
uint8_t* QOIF_Decode(const void* data, uint32_t size, int32_t* width, int32_t* height);
// The outer header's width and height, without decompressing; false when the data is too
// short to hold them.
bool QOIF_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height);
void QOIF_FreePixels(uint8_t* pixels);
