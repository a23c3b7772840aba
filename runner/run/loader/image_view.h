// Bounds-checked reads at file offsets of the loaded game image for the chunk readers whose
// records point anywhere in the file. A read outside the image ends the load with
// "Error on load\nChunk XXXX: <text>\n".
#pragma once

#include <cstdint>

class CImageView {
  public:
    CImageView(const uint8_t* image, uint32_t size, const char* chunkName)
        : m_image(image), m_size(size), m_chunk(chunkName) {}

    uint32_t U32(uint64_t at) const;
    int32_t I32(uint64_t at) const { return static_cast<int32_t>(U32(at)); }
    uint16_t U16(uint64_t at) const;
    float F32(uint64_t at) const;
    // Ends the load unless count entries of width bytes from `at` lie inside the image.
    void NeedTable(uint64_t at, uint64_t count, uint64_t width, const char* what) const;
    // The zero-terminated text at the offset, null for 0; it must end inside the image.
    const char* Text(uint32_t at, const char* what) const;
    const uint8_t* At(uint32_t at) const { return m_image + at; }

    [[noreturn]] void Fail(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  private:
    const uint8_t* m_image;
    uint32_t m_size;
    const char* m_chunk;
};
