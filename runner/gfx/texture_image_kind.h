// The kind of an image file, told from its first four bytes (read as a little-endian u32).
#pragma once

#include <cstdint>

enum TextureImageKind : int32_t {
    IMAGE_KIND_NONE = 0,
    IMAGE_KIND_RAW, // the runner's raw block: u32 "RAW ", width, height, pixel kind, pixels
    IMAGE_KIND_GIF,
    IMAGE_KIND_PNG,
    IMAGE_KIND_QOIF, // "qoif" and "qoz2"
    IMAGE_KIND_JPEG,
    IMAGE_KIND_DDS,
};

constexpr uint32_t IMAGE_MAGIC_RAW = 0x20574152;
constexpr uint32_t IMAGE_MAGIC_GIF = 0x38464947;
constexpr uint32_t IMAGE_MAGIC_PNG = 0x474E5089;
constexpr uint32_t IMAGE_MAGIC_QOIF = 0x716F6966;
constexpr uint32_t IMAGE_MAGIC_QOZ2 = 0x716F7A32;
constexpr uint32_t IMAGE_MAGIC_DDS = 0x20534444;
constexpr uint32_t RAW_HEADER_SIZE = 16;

// The first four bytes as a u32; 0 for data shorter than that.
uint32_t TextureImage_Magic(const uint8_t* data, uint32_t size);
TextureImageKind TextureImage_Kind(const uint8_t* data, uint32_t size);

struct TextureImageInfo;
// The size and format from the header of a decoded kind (PNG, GIF, JPEG, qoif, DDS); false
// when the header cannot be read.
bool TextureImage_HeaderInfo(TextureImageKind kind, const uint8_t* data, uint32_t size,
                             TextureImageInfo* info);

// Called on the worker thread with the decoded pixels (the callee's) and their size, or with
// null and -1, -1 when decoding failed.
using TextureDecodeCallback = void (*)(uint8_t* pixels, int32_t width, int32_t height,
                                       int64_t user);
// Posts a decode job for a PNG, GIF, JPEG or qoif image; false when none was posted. The data
// must stay valid until the callback has run.
bool TextureImage_DecodeAsync(TextureImageKind kind, const uint8_t* data, uint32_t size,
                              TextureDecodeCallback callback, int64_t user);

// Decodes a PNG, GIF, JPEG, qoif or DDS image to its pixels (DDS: block data); null when it
// cannot be decoded. PNG images halve by the texture global scale when scalable. The pixels
// are released with TextureImage_FreePixels of the same kind.
uint8_t* TextureImage_Decode(TextureImageKind kind, const uint8_t* data, uint32_t size,
                             bool scalable, int32_t* width, int32_t* height);
void TextureImage_FreePixels(TextureImageKind kind, uint8_t* pixels);
