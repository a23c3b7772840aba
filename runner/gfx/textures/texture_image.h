// What the texture code needs of image files: the raw block's layout, the first four bytes,
// sizes from headers, decodes on this thread and as jobs.
#pragma once

#include "runner/gfx/images/image_kind.h"

#include <cstdint>

struct TextureImageInfo;

// The runner's raw block: u32 "RAW ", width, height, pixel kind (1: 16-bit 4-4-4-4), pixels.
constexpr uint32_t RAW_HEADER_SIZE = 16;

// The first four bytes as a u32; 0 for data shorter than that.
uint32_t TextureImage_Magic(const uint8_t* data, uint32_t size);
// The size and format from the header of a decoded kind (PNG, GIF, JPEG, qoif, DDS, ASTC);
// false when the header cannot be read.
bool TextureImage_HeaderInfo(ImageKind kind, const uint8_t* data, uint32_t size,
                             TextureImageInfo* info);
// Decodes a PNG, GIF, JPEG, qoif, DDS or ASTC image to its pixels (DDS: block data); null when
// it cannot be decoded. PNG images halve by the texture global scale when scalable. The pixels
// are released with TextureImage_FreePixels of the same kind.
uint8_t* TextureImage_Decode(ImageKind kind, const uint8_t* data, uint32_t size, bool scalable,
                             int32_t* width, int32_t* height);
void TextureImage_FreePixels(ImageKind kind, uint8_t* pixels);

// Called on the worker thread with the decoded pixels (the callee's) and their size, or with
// null and -1, -1 when decoding failed.
using TextureDecodeCallback = void (*)(uint8_t* pixels, int32_t width, int32_t height,
                                       uint64_t user);
// Posts a decode job for a PNG, GIF, JPEG or qoif image; false when none was posted. The data
// must stay valid until the callback has run.
bool TextureImage_DecodeAsync(ImageKind kind, const uint8_t* data, uint32_t size,
                              TextureDecodeCallback callback, uint64_t user);
