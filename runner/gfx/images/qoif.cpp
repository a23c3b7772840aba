// Decoding of the runner's own image format. The opcode stream has no end marker: decoding
// stops once every pixel is written, and a stream that ends early or runs past the last pixel
// is refused.
#include "runner/gfx/images/qoif.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/images/image_limits.h"

#include <bzlib.h>

#include <algorithm>
#include <bit>

// Pixels are written as little-endian words: R in the low byte.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr uint32_t kHeaderSize = 12;
// The longest opcode writes one pixel with five bytes.
constexpr uint64_t kMostBytesPerPixel = 5;
// The most pixels one byte of a stream can write: a two-byte run of 8224.
constexpr uint64_t kMostPixelsPerByte = 4112;
// Room for bytes an encoder leaves after the last pixel of an inner file.
constexpr uint64_t kTrailingSlack = 64;

uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// A two's-complement field of `bits` bits.
int32_t Signed(uint32_t value, int32_t bits) {
    const uint32_t sign = 1u << (bits - 1);
    return int32_t(value ^ sign) - int32_t(sign);
}

// Adds the deltas to the channels of a pixel word, each modulo 256.
uint32_t AddDeltas(uint32_t pixel, int32_t r, int32_t g, int32_t b, int32_t a) {
    const uint32_t R = (pixel + uint32_t(r)) & 0xFF;
    const uint32_t G = ((pixel >> 8) + uint32_t(g)) & 0xFF;
    const uint32_t B = ((pixel >> 16) + uint32_t(b)) & 0xFF;
    const uint32_t A = ((pixel >> 24) + uint32_t(a)) & 0xFF;
    return R | G << 8 | B << 16 | A << 24;
}

uint32_t Slot(uint32_t pixel) {
    return (pixel ^ pixel >> 8 ^ pixel >> 16 ^ pixel >> 24) & 63;
}

// Runs the opcodes of a qoif file into the pixel words; false when the stream ends before the
// last pixel or a run passes it.
bool DecodeStream(const uint8_t* data, uint32_t size, uint32_t* out, uint64_t count) {
    uint32_t index[64] = {};
    uint32_t pixel = 0xFF000000u;
    const uint8_t* p = data + kHeaderSize;
    const uint8_t* end = data + size;
    uint64_t written = 0;
    while (written < count) {
        if (p >= end) return false;
        const uint32_t b = *p++;
        if (b < 0x40) {
            pixel = index[b];
            out[written++] = pixel;
            continue;
        }
        if (b < 0x80) {
            uint64_t run;
            if (b < 0x60) {
                run = (b & 0x1F) + 1;
            } else {
                if (p >= end) return false;
                run = (uint64_t(b & 0x1F) << 8 | *p++) + 33;
            }
            if (run > count - written) return false;
            std::fill_n(out + written, run, pixel);
            written += run;
            continue;
        }
        if (b < 0xC0) {
            pixel = AddDeltas(pixel, Signed((b >> 4) & 3, 2), Signed((b >> 2) & 3, 2),
                              Signed(b & 3, 2), 0);
        } else if (b < 0xE0) {
            if (p >= end) return false;
            const uint32_t second = *p++;
            pixel = AddDeltas(pixel, Signed(b & 0x1F, 5), Signed(second >> 4, 4),
                              Signed(second & 0xF, 4), 0);
        } else if (b < 0xF0) {
            if (end - p < 2) return false;
            const uint32_t v = b << 16 | uint32_t(p[0]) << 8 | p[1];
            p += 2;
            pixel = AddDeltas(pixel, Signed((v >> 15) & 0x1F, 5), Signed((v >> 10) & 0x1F, 5),
                              Signed((v >> 5) & 0x1F, 5), Signed(v & 0x1F, 5));
        } else {
            for (int32_t channel = 0; channel < 4; ++channel) {
                if (!(b & (8u >> channel))) continue;
                if (p >= end) return false;
                const uint32_t shift = uint32_t(channel) * 8;
                pixel = (pixel & ~(0xFFu << shift)) | uint32_t(*p++) << shift;
            }
        }
        index[Slot(pixel)] = pixel;
        out[written++] = pixel;
    }
    return true;
}

// The decompressed qoif file of a qoz2 (its length in `length`), or null. The stream is
// inflated in growing steps up to the inner size, so that a header naming a huge inner file
// costs nothing until its stream delivers the bytes; the result is that of one-call
// decompression into a buffer of the inner size.
uint8_t* Inflate(const uint8_t* data, uint32_t size, uint64_t pixelCount, uint32_t* length) {
    const uint64_t needed = kHeaderSize + pixelCount * kMostBytesPerPixel + kTrailingSlack;
    const uint32_t capacity = uint32_t(std::min<uint64_t>(ReadU32(data + 8), needed));
    if (capacity < kHeaderSize) return nullptr;
    bz_stream stream{};
    if (BZ2_bzDecompressInit(&stream, 0, 1) != BZ_OK) return nullptr;
    stream.next_in = const_cast<char*>(reinterpret_cast<const char*>(data + kHeaderSize));
    stream.avail_in = size - kHeaderSize;
    uint8_t* inner = nullptr;
    uint32_t allocated = 0;
    uint32_t produced = 0;
    int result = BZ_OK;
    for (;;) {
        if (produced == allocated) {
            if (allocated == capacity) break;
            allocated =
                uint32_t(std::min<uint64_t>(std::max<uint64_t>(allocated * 2ull, 65536), capacity));
            auto* grown = static_cast<uint8_t*>(MM_REALLOC(inner, allocated));
            if (!grown) break;
            inner = grown;
        }
        stream.next_out = reinterpret_cast<char*>(inner + produced);
        stream.avail_out = allocated - produced;
        result = BZ2_bzDecompress(&stream);
        produced = allocated - stream.avail_out;
        // Room left without the end reached: the stream ran out of input.
        if (result != BZ_OK || stream.avail_out > 0) break;
    }
    BZ2_bzDecompressEnd(&stream);
    if (result != BZ_STREAM_END) {
        MM_FREE(inner);
        return nullptr;
    }
    *length = produced;
    return inner;
}

} // namespace

uint8_t* QOIF_Decode(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kHeaderSize) return nullptr;
    const uint32_t magic = ReadU32(bytes);
    if (magic != QOIF_MAGIC && magic != QOZ2_MAGIC) return nullptr;
    const uint32_t w = ReadU16(bytes + 4);
    const uint32_t h = ReadU16(bytes + 6);
    if (!Image_SizeAllowed(w, h)) return nullptr;
    const uint64_t count = uint64_t(w) * h;
    uint8_t* inner = nullptr;
    const uint8_t* file = bytes;
    uint32_t fileSize = size;
    if (magic == QOZ2_MAGIC) {
        inner = Inflate(bytes, size, count, &fileSize);
        file = inner;
    }
    // The file decoded must be a qoif of the outer header's size whose stream is long enough
    // to write every pixel; the block is made only then.
    uint8_t* pixels = nullptr;
    if (file && fileSize >= kHeaderSize && ReadU32(file) == QOIF_MAGIC && ReadU16(file + 4) == w &&
        ReadU16(file + 6) == h && count <= uint64_t(fileSize - kHeaderSize) * kMostPixelsPerByte) {
        pixels = static_cast<uint8_t*>(MM_ALLOC(count * 4, true));
        if (pixels && !DecodeStream(file, fileSize, reinterpret_cast<uint32_t*>(pixels), count)) {
            MM_FREE(pixels);
            pixels = nullptr;
        }
    }
    MM_FREE(inner);
    if (!pixels) return nullptr;
    *width = int32_t(w);
    *height = int32_t(h);
    return pixels;
}

bool QOIF_GetSize(const void* data, uint32_t size, int32_t* width, int32_t* height) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < 8) return false;
    *width = ReadU16(bytes + 4);
    *height = ReadU16(bytes + 6);
    return true;
}

void QOIF_FreePixels(uint8_t* pixels) {
    MM_FREE(pixels);
}
