// The DDS header fields the runner reads, and the block data after them. Data shorter than
// the fields read, or than the block data asked for, is refused.
#include "runner/gfx/images/image_dds.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/images/image_limits.h"

#include <cstring>

namespace {

constexpr uint32_t kFourCCDXT5 = 0x35545844; // "DXT5"
constexpr uint32_t kFourCCDX10 = 0x30315844; // "DX10"
constexpr uint32_t kDXGIFormatBC7 = 98;
constexpr uint32_t kDXT5Data = 128;
constexpr uint32_t kDX10Data = 148;

uint32_t ReadU32(const uint8_t* data, uint32_t offset) {
    const uint8_t* p = data + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Where the block data of the file starts, 0 for another FourCC or too short a header.
uint32_t DataOffset(const uint8_t* data, uint32_t size) {
    if (size < kDXT5Data) return 0;
    const uint32_t fourCC = ReadU32(data, 84);
    if (fourCC == kFourCCDXT5) return kDXT5Data;
    if (fourCC == kFourCCDX10 && size >= kDX10Data) return kDX10Data;
    return 0;
}

} // namespace

bool DDS_GetInfo(const void* data, uint32_t size, int32_t* width, int32_t* height,
                 int32_t* format) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kDXT5Data || ReadU32(bytes, 4) != 124) return false;
    *height = int32_t(ReadU32(bytes, 12));
    *width = int32_t(ReadU32(bytes, 16));
    if (ReadU32(bytes, 76) != 32 || ReadU32(bytes, 80) != 4) return false;
    const uint32_t fourCC = ReadU32(bytes, 84);
    if (fourCC == kFourCCDXT5) {
        *format = DDS_FORMAT_DXT5;
        return true;
    }
    if (fourCC == kFourCCDX10 && size >= kDX10Data && ReadU32(bytes, 128) == kDXGIFormatBC7) {
        *format = DDS_FORMAT_BC7;
        return true;
    }
    return false;
}

uint8_t* DDS_GetPixels(const void* data, uint32_t size, int32_t width, int32_t height) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || !Image_SizeAllowed(width, height)) return nullptr;
    const uint32_t offset = DataOffset(bytes, size);
    const uint64_t length = uint64_t(width) * uint64_t(height);
    if (offset == 0 || length > size - offset) return nullptr;
    auto* pixels = static_cast<uint8_t*>(MM_ALLOC(length, true));
    if (pixels) std::memcpy(pixels, bytes + offset, length);
    return pixels;
}

void DDS_FreePixels(uint8_t* pixels) {
    MM_FREE(pixels);
}
