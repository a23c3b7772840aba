// TBitmap: the bitmap block, its strides by format, and copying and adopting blocks.
#include "runner/gfx/images/tbitmap.h"

#include "runner/core/memory/memory_manager.h"

#include <cstring>

namespace {

// Keeps a bitmap as one owned block, header first and pixels after it, beside members that
// describe its size, format and stride. Setters change only those members; the first Lock
// allocates the block from them, so size and format are to be set before it. Assign copies another
// bitmap's block and Attach adopts a given one, and both then take the size from the header. Each
// of these drops the old block first.
struct FormatRow {
    int32_t bitsPerPixel;
    int32_t strideNumerator; // stride = width x numerator / denominator
    int32_t strideDenominator;
};

// By format code 1 to 7.
constexpr FormatRow kFormats[] = {
    {1, 1, 8}, {4, 1, 2}, {8, 1, 1}, {15, 2, 1}, {16, 2, 1}, {24, 3, 1}, {32, 4, 1},
};

// A code outside 1 to 7 is treated as 32-bit.
const FormatRow& Format(int32_t code) {
    return code >= 1 && code <= 7 ? kFormats[code - 1] : kFormats[BITMAP_FORMAT_32 - 1];
}

// The reverse lookup, by depth; a depth not in the table gives the 32-bit code.
int32_t FormatOfBits(int32_t bits) {
    for (int32_t code = 1; code <= 7; ++code)
        if (kFormats[code - 1].bitsPerPixel == bits) return code;
    return BITMAP_FORMAT_32;
}

void WriteU32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}

int32_t ReadI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// Only bytes 8 to 31 are written; the rest of the 52 header bytes keep what they held.
void Bitmap_WriteHeader(uint8_t* block, int32_t width, int32_t height, int32_t bitsPerPixel) {
    WriteU32(block + 8, BITMAP_HEADER_SIZE);
    WriteU32(block + 12, 40);
    WriteU32(block + 16, uint32_t(width));
    WriteU32(block + 20, uint32_t(height));
    const uint16_t planes = 1, bits = uint16_t(bitsPerPixel);
    std::memcpy(block + 24, &planes, 2);
    std::memcpy(block + 26, &bits, 2);
    WriteU32(block + 28, 0);
}

TBitmap* TBitmap::Create() {
    return new TBitmap();
}

TBitmap::~TBitmap() {
    MM_FREE(m_block);
}

void TBitmap::UpdateStride() {
    const FormatRow& row = Format(m_format);
    // Multiplying first keeps the fraction exact for as long as possible: 10 pixels at 4 bits take
    // 10 x 1 / 2 = 5 bytes. Rows of 10 pixels at 24 bits take 30 bytes, with no padding to a
    // multiple of four.
    m_stride = m_width * row.strideNumerator / row.strideDenominator;
}

void TBitmap::SetWidth(int32_t width) {
    m_width = width;
    ++m_changes;
    UpdateStride();
}

void TBitmap::SetHeight(int32_t height) {
    m_height = height;
    ++m_changes;
    UpdateStride();
}

void TBitmap::SetFormat(int32_t format) {
    m_format = format;
    ++m_changes;
    UpdateStride();
}

uint8_t* TBitmap::Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) {
    if (!m_block) {
        const int64_t size = int64_t(m_stride) * m_height + BITMAP_HEADER_SIZE;
        m_block = static_cast<uint8_t*>(MM_ALLOC(uint64_t(size), true));
        m_blockSize = int32_t(size);
        // The whole header, so that a copy of this block knows its size and depth.
        Bitmap_WriteHeader(m_block, m_width, m_height, Format(m_format).bitsPerPixel);
        m_pixels = m_block + BITMAP_HEADER_SIZE;
    }
    if (stride) *stride = m_stride;
    if (rowPointer) *rowPointer = m_pixels + int64_t(row) * m_stride;
    return m_pixels;
}

void TBitmap::Assign(IBitmap* other) {
    auto* source = dynamic_cast<TBitmap*>(other);
    ReleaseBlock();
    // Null or another kind of bitmap leaves this one without a block, its size and format
    // unchanged.
    if (!source) {
        ++m_changes;
        return;
    }
    m_width = source->m_width;
    m_height = source->m_height;
    if (!source->m_block) {
        ++m_changes;
        return;
    }
    m_block = static_cast<uint8_t*>(MM_ALLOC(uint64_t(source->m_blockSize), true));
    std::memcpy(m_block, source->m_block, size_t(source->m_blockSize));
    m_blockSize = source->m_blockSize;
    // The pixel start is carried over as an offset, since the source's pointer leads into its own
    // block.
    m_pixels = m_block + (source->m_pixels - source->m_block);
    // The header describes the pixels as they were laid out, even if the source's size was set
    // anew after its block was made.
    m_width = ReadI32(m_block + 16);
    m_height = ReadI32(m_block + 20);
    uint16_t bits;
    std::memcpy(&bits, m_block + 26, 2);
    m_format = FormatOfBits(bits);
    UpdateStride();
    ++m_changes;
}

void TBitmap::ReleaseBlock() {
    MM_FREE(m_block);
    m_block = nullptr;
    m_pixels = nullptr;
    m_blockSize = 0;
}

// Size and format stay, so the next Lock makes a fresh block of the same shape.
void TBitmap::Free() {
    ReleaseBlock();
    ++m_changes;
}

// The block must come from the memory manager, which later frees it, and must hold a filled
// header.
void TBitmap::Attach(uint8_t* block, int32_t size) {
    ReleaseBlock();
    m_block = block;
    m_blockSize = size;
    m_pixels = block + ReadI32(block + 8);
    m_width = ReadI32(block + 16);
    m_height = ReadI32(block + 20);
    m_format = BITMAP_FORMAT_32;
    m_stride = 4 * m_width;
}
