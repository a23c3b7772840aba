// A block of 32-bit pixels wrapped as a source of TBitmap objects.
#pragma once

#include <cstdint>

class TBitmap;

class IBitmapLoader {
  public:
    virtual ~IBitmapLoader() = default;
    virtual bool GetFlag() = 0;
    // The number of images: 0 or 1.
    virtual int32_t GetCount() = 0;
    // A new bitmap over a copy of the image (the caller's), or null.
    virtual TBitmap* CreateBitmap(int32_t index) = 0;
};

class BitmapLoader : public IBitmapLoader {
  public:
    // A loader holding one image of the pixels, or null when it cannot be built.
    static BitmapLoader* Create(const uint8_t* pixels, int32_t width, int32_t height);
    ~BitmapLoader() override;

    bool GetFlag() override { return false; }
    int32_t GetCount() override { return m_count; }
    TBitmap* CreateBitmap(int32_t index) override;

  private:
    BitmapLoader() = default;

    uint8_t* m_block = nullptr;
    int32_t m_count = 0;
};
