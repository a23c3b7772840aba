// CBitmap32: construction from the other bitmaps, copies, crops, resizing, bounds and masks.
#include "runner/gfx/images/bitmap32.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/gfx/images/tbitmap.h"

#include <algorithm>
#include <cstring>

// Owns one block of tightly packed 4-byte pixels and keeps the sizes and the valid flag in step
// with it. The Init operations drop the old block first and then go through Allocate, so a refused
// source or a failed allocation ends in an empty, invalid bitmap. InitOpaque and InitFromBitmap
// read a TBitmap between Lock and Unlock and finish with ApplyEdgeTreatments; InitFromAnyBitmap
// and InitFromTBitmap build on these two. Resize works the other way round: it fills a new block
// beside the old one and swaps them at the end.
CBitmap32::~CBitmap32() {
    MM_FREE(m_pixels);
}

void CBitmap32::Release() {
    MM_FREE(m_pixels);
    m_pixels = nullptr;
    m_valid = false;
    m_width = m_height = m_byteSize = 0;
}

// The fields are set only once the block exists, so a failure leaves the released state. Callers
// learn of it by testing m_valid, as nothing is returned.
void CBitmap32::Allocate(int32_t width, int32_t height) {
    Release();
    m_pixels = static_cast<uint8_t*>(MM_ALLOC(uint64_t(width) * uint64_t(height) * 4, true));
    if (!m_pixels) return;
    m_valid = true;
    m_width = width;
    m_height = height;
    m_byteSize = width * height * 4;
}

void CBitmap32::InitEmpty(int32_t width, int32_t height, uint32_t colour) {
    Allocate(std::max(width, 1), std::max(height, 1));
    if (!m_valid) return;
    // Red comes from the high byte here: 0x102030 gives R 0x10, G 0x20, B 0x30. The words of
    // colour_convert.h have R in the low byte instead.
    const uint8_t pixel[4] = {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255};
    for (int32_t i = 0; i < m_width * m_height; ++i)
        std::memcpy(m_pixels + size_t(i) * 4, pixel, 4);
}

void CBitmap32::InitOpaque(TBitmap* source, bool removeBackground, bool smooth) {
    Release();
    if (!source) return;
    const int32_t format = source->GetFormat();
    if (format != BITMAP_FORMAT_24 && format != BITMAP_FORMAT_32) return;
    Allocate(source->GetWidth(), source->GetHeight());
    if (!m_valid) return;
    const int32_t step = format == BITMAP_FORMAT_24 ? 3 : 4;
    int32_t stride = 0;
    uint8_t* row = nullptr;
    uint8_t* start = source->Lock(0, &row, &stride);
    uint8_t* out = m_pixels;
    // Source rows lie stride bytes apart, as Lock reports, while out runs on without gaps.
    for (int32_t y = 0; y < m_height; ++y, row += stride) {
        for (int32_t x = 0; x < m_width; ++x, out += 4) {
            // Three bytes are copied for both formats, so the fourth byte of a 32-bit source is
            // skipped and replaced by 255.
            std::memcpy(out, row + size_t(x) * size_t(step), 3);
            out[3] = 255;
        }
    }
    // Unlock takes the pointer that Lock returned; row has moved past the last line by now.
    source->Unlock(start);
    // Must follow the loop, because the treatments read and change the alpha set there. Without
    // removeBackground they do nothing, even when smooth is set.
    ApplyEdgeTreatments(removeBackground, smooth);
}

void CBitmap32::InitFromAnyBitmap(TBitmap* source, bool removeBackground, bool smooth) {
    Release();
    if (!source) return;
    const int32_t format = source->GetFormat();
    if (format == BITMAP_FORMAT_24 || format == BITMAP_FORMAT_32) {
        InitOpaque(source, removeBackground, smooth);
        return;
    }
    TBitmap* copy = TBitmap::Create();
    copy->Assign(source);
    // InitOpaque checks the format again, so a copy that is still neither 24 nor 32 bits leaves
    // this bitmap invalid.
    InitOpaque(copy, removeBackground, smooth);
    delete copy;
}

void CBitmap32::InitFromBitmap(TBitmap* source, bool removeBackground, bool smooth) {
    Release();
    if (!source || source->GetFormat() != BITMAP_FORMAT_32) return;
    Allocate(source->GetWidth(), source->GetHeight());
    if (!m_valid) return;
    int32_t stride = 0;
    uint8_t* row = nullptr;
    uint8_t* start = source->Lock(0, &row, &stride);
    for (int32_t y = 0; y < m_height; ++y, row += stride)
        std::memcpy(m_pixels + size_t(y) * size_t(m_width) * 4, row, size_t(m_width) * 4);
    source->Unlock(start);
    ApplyEdgeTreatments(removeBackground, smooth);
}

// With keepAlpha only a 32-bit source is taken. When the local bitmap ends up invalid, InitCopy
// still releases this one, so old pixels do not outlive a failed call.
void CBitmap32::InitFromTBitmap(TBitmap* source, bool removeBackground, bool smooth,
                                bool keepAlpha) {
    CBitmap32 made;
    if (keepAlpha)
        made.InitFromBitmap(source, removeBackground, smooth);
    else
        made.InitFromAnyBitmap(source, removeBackground, smooth);
    InitCopy(made);
}

// The other bitmap must be a different object, since Release runs before its pixels are read. The
// same holds for InitFromPart.
void CBitmap32::InitCopy(const CBitmap32& other) {
    Release();
    if (!other.m_valid) return;
    Allocate(other.m_width, other.m_height);
    if (m_valid) std::memcpy(m_pixels, other.m_pixels, size_t(m_byteSize));
}

void CBitmap32::InitFromPart(const CBitmap32& other, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
    Release();
    // The sums are made in 64 bits so that a large x plus width cannot wrap and pass. With a
    // bitmap 10 wide and x = 6, a width of 4 fits and 5 is refused.
    if (!other.m_valid || x < 0 || y < 0 || width < 0 || height < 0 ||
        int64_t(x) + width > other.m_width || int64_t(y) + height > other.m_height)
        return;
    Allocate(width, height);
    if (!m_valid) return;
    for (int32_t i = 0; i < height; ++i)
        std::memcpy(m_pixels + size_t(i) * size_t(width) * 4,
                    other.m_pixels + (size_t(y + i) * size_t(other.m_width) + size_t(x)) * 4,
                    size_t(width) * 4);
}

void CBitmap32::Resize(int32_t width, int32_t height) {
    if (!m_valid || (width == m_width && height == m_height) || width <= 0 || height <= 0) return;
    auto* pixels = static_cast<uint8_t*>(MM_ALLOC(uint64_t(width) * uint64_t(height) * 4, true));
    // The old image is still whole here, so a failed allocation leaves the bitmap as it was.
    if (!pixels) return;
    for (int32_t r = 0; r < height; ++r) {
        // Multiplying before dividing keeps the fraction: going from 2 rows to 4 reads rows 0, 0,
        // 1, 1. As r stays below height, the result stays below m_height.
        const int64_t sourceRow = int64_t(m_height) * r / height;
        for (int32_t c = 0; c < width; ++c) {
            const int64_t sourceColumn = int64_t(m_width) * c / width;
            std::memcpy(pixels + (size_t(r) * size_t(width) + size_t(c)) * 4,
                        m_pixels + (size_t(sourceRow) * size_t(m_width) + size_t(sourceColumn)) * 4,
                        4);
        }
    }
    MM_FREE(m_pixels);
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_byteSize = width * height * 4;
}

BitmapBounds* CBitmap32::GetOpaqueBounds() const {
    auto* bounds = static_cast<BitmapBounds*>(MM_ALLOC(sizeof(BitmapBounds), true));
    if (!m_valid || m_width == 0 || m_height == 0) return bounds;
    *bounds = {float(m_width - 1), float(m_height - 1), 0, 0};
    // The box starts inside out and each non-transparent pixel widens it. A fully transparent 8 x
    // 8 image therefore keeps left 7, top 7, right 0, bottom 0. Right and bottom are the last
    // pixel's own index, not one past it.
    for (int32_t y = 0; y < m_height; ++y) {
        for (int32_t x = 0; x < m_width; ++x) {
            if (m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4 + 3] == 0) continue;
            bounds->left = std::min(bounds->left, float(x));
            bounds->top = std::min(bounds->top, float(y));
            bounds->right = std::max(bounds->right, float(x));
            bounds->bottom = std::max(bounds->bottom, float(y));
        }
    }
    return bounds;
}

void CBitmap32::ApplyAlphaMask(const CBitmap32* mask) {
    if (!m_valid || !mask || !mask->m_valid) return;
    const int32_t width = std::min(m_width, mask->m_width);
    const int32_t height = std::min(m_height, mask->m_height);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = m_pixels + (size_t(y) * size_t(m_width) + size_t(x)) * 4;
            const uint8_t* m = mask->m_pixels + (size_t(y) * size_t(mask->m_width) + size_t(x)) * 4;
            // The sum is made in int, so it cannot wrap at 255. Mask bytes 90, 120, 150 give 120,
            // which lowers an alpha of 200 to 120 and leaves one of 50 alone.
            pixel[3] = std::min(pixel[3], uint8_t((m[0] + m[1] + m[2]) / 3));
        }
    }
}

TBitmap* CBitmap32::ToTBitmap() const {
    if (!m_valid) return nullptr;
    TBitmap* bitmap = TBitmap::Create();
    bitmap->SetFormat(BITMAP_FORMAT_32);
    bitmap->SetWidth(m_width);
    bitmap->SetHeight(m_height);
    int32_t stride = 0;
    uint8_t* row = nullptr;
    uint8_t* start = bitmap->Lock(0, &row, &stride);
    for (int32_t y = 0; y < m_height; ++y, row += stride)
        std::memcpy(row, m_pixels + size_t(y) * size_t(m_width) * 4, size_t(m_width) * 4);
    bitmap->Unlock(start);
    return bitmap;
}

// The pointer is lent, not copied: it stays the bitmap's and goes stale after a Release, an Init
// or a Resize that changes the size.
int32_t CBitmap32::GetData(uint8_t** pixels) const {
    *pixels = m_pixels;
    return m_byteSize;
}
