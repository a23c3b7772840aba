// General bitmaps of several pixel formats, holding their pixels in a block laid out like a
// Windows bitmap file without its signature: a 52-byte header, then the rows.
#pragma once

#include <cstdint>

// Pixel format codes (bits per pixel): 1 (1), 2 (4), 3 (8), 4 (15), 5 (16), 6 (24), 7 (32).
constexpr int32_t BITMAP_FORMAT_24 = 6;
constexpr int32_t BITMAP_FORMAT_32 = 7;
constexpr int32_t BITMAP_HEADER_SIZE = 52;

class IBitmap {
  public:
    virtual ~IBitmap() = default;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() = 0;
    virtual void SetFormat(int32_t format) = 0;
    virtual int32_t GetFormat() = 0;
    // The pixel start (a block is made first when there is none); the row's start and the
    // stride go to the outputs that are given.
    virtual uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) = 0;
    virtual void Unlock(uint8_t* pixels) = 0;
    virtual void Assign(IBitmap* other) = 0;
    virtual void Free() = 0;
    virtual void* GetAuxData() = 0;
    // Takes ownership of a 32-bit block; its header gives width and height.
    virtual void Attach(uint8_t* block, int32_t size) = 0;
};

class TBitmap : public IBitmap {
  public:
    // Empty: no block, 32-bit, no size, change counter -1.
    static TBitmap* Create();
    ~TBitmap() override;

    void SetWidth(int32_t width) override;
    int32_t GetWidth() override { return m_width; }
    void SetHeight(int32_t height) override;
    int32_t GetHeight() override { return m_height; }
    void SetFormat(int32_t format) override;
    int32_t GetFormat() override { return m_format; }
    uint8_t* Lock(int32_t row, uint8_t** rowPointer, int32_t* stride) override;
    void Unlock(uint8_t*) override {}
    void Assign(IBitmap* other) override;
    void Free() override;
    void* GetAuxData() override { return m_aux; }
    void Attach(uint8_t* block, int32_t size) override;

    int32_t GetStride() const { return m_stride; }
    int32_t GetChangeCounter() const { return m_changes; }
    const uint8_t* GetBlock() const { return m_block; }
    int32_t GetBlockSize() const { return m_blockSize; }

  private:
    TBitmap() = default;
    void UpdateStride();
    // Frees the block without counting a change.
    void ReleaseBlock();

    uint8_t* m_block = nullptr;
    void* m_aux = nullptr;
    uint8_t* m_pixels = nullptr;
    int32_t m_blockSize = 0;
    int32_t m_format = BITMAP_FORMAT_32;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
    int32_t m_changes = -1;
};

// Writes the header of a block: data offset 52, info size 40, the size, 1 plane, the bits per
// pixel and no compression.
void Bitmap_WriteHeader(uint8_t* block, int32_t width, int32_t height, int32_t bitsPerPixel);
