// CBitmap32: the 32-bit RGBA bitmap of sprite frames (rows without gaps, bytes R, G, B, A),
// with the edge treatments applied when images are added, crops, nearest-neighbour resizing,
// the bounds of the non-transparent pixels and alpha masking. An invalid bitmap has no pixels
// and sizes 0; the Init operations leave it invalid for a source they cannot take.
#pragma once

#include <cstdint>

class TBitmap;

// The box of the non-transparent pixels (memory manager, the caller's).
struct BitmapBounds {
    float left;
    float top;
    float right;
    float bottom;
};

class CBitmap32 {
  public:
    CBitmap32() = default;
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    // Sides below 1 become 1; every pixel the colour's bytes 16-23, 8-15, 0-7 as R, G, B, and
    // A 255.
    void InitEmpty(int32_t width, int32_t height, uint32_t colour);
    // A 24- or 32-bit source, opaque.
    void InitOpaque(TBitmap* source, bool removeBackground, bool smooth);
    // Any source, through a copy for formats other than 24 and 32 bits.
    void InitFromAnyBitmap(TBitmap* source, bool removeBackground, bool smooth);
    // A 32-bit source with its alpha.
    void InitFromBitmap(TBitmap* source, bool removeBackground, bool smooth);
    void InitFromTBitmap(TBitmap* source, bool removeBackground, bool smooth, bool keepAlpha);
    void InitCopy(const CBitmap32& other);
    // The rectangle, which must lie wholly inside the other bitmap.
    void InitFromPart(const CBitmap32& other, int32_t x, int32_t y, int32_t width, int32_t height);

    void Release();
    // Nearest neighbour, anchored at the top left.
    void Resize(int32_t width, int32_t height);
    BitmapBounds* GetOpaqueBounds() const;
    // A becomes the smaller of A and the mask pixel's mean of R, G and B, over the overlap.
    void ApplyAlphaMask(const CBitmap32* mask);
    // A new 32-bit TBitmap of the pixels (the caller's), or null when invalid.
    TBitmap* ToTBitmap() const;
    // The byte size, with the pixels in `pixels`.
    int32_t GetData(uint8_t** pixels) const;
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool IsValid() const { return m_valid; }

  private:
    // Valid, the size set and cleared pixels allocated.
    void Allocate(int32_t width, int32_t height);
    void ApplyEdgeTreatments(bool removeBackground, bool smooth);

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_byteSize = 0;
    uint8_t* m_pixels = nullptr;
};
