// The texture code's use of the image decoders: sizes from headers, and decode jobs.
#include "runner/gfx/texture_image_kind.h"
#include "runner/gfx/texture_table.h"

bool TextureImage_HeaderInfo(TextureImageKind, const uint8_t*, uint32_t, TextureImageInfo*) {
    return false;
}

bool TextureImage_DecodeAsync(TextureImageKind, const uint8_t*, uint32_t, TextureDecodeCallback,
                              int64_t) {
    return false;
}

uint8_t* TextureImage_Decode(TextureImageKind, const uint8_t*, uint32_t, bool, int32_t*, int32_t*) {
    return nullptr;
}

void TextureImage_FreePixels(TextureImageKind, uint8_t*) {}
