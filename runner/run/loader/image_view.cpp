// Bounds-checked reads of the loaded game image.
#include "runner/run/loader/image_view.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "runner/run/loader/load_error.h"

// Turns file offsets into values. U32 and U16 pass NeedTable before touching any bytes, and F32
// goes through U32. A failed check ends in Fail, which throws by way of Load_Fail, so the code
// after a check runs only when it held.
void CImageView::Fail(const char* format, ...) const {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Load_Fail("Error on load\nChunk %s: %s\n", m_chunk, text);
}

void CImageView::NeedTable(uint64_t at, uint64_t count, uint64_t width, const char* what) const {
    // Dividing the bytes left avoids a product that could overflow; width must not be 0. In a
    // 100-byte image, 2 entries of 4 bytes fit at 90, since 10 / 4 is 2.
    if (at <= m_size && count <= (m_size - at) / width) return;
    Fail("%s (%llu entries at %llu) is outside the file", what,
         static_cast<unsigned long long>(count), static_cast<unsigned long long>(at));
}

uint32_t CImageView::U32(uint64_t at) const {
    NeedTable(at, 1, 4, "a field");
    uint32_t v;
    std::memcpy(&v, m_image + at, 4);
    return v;
}

uint16_t CImageView::U16(uint64_t at) const {
    NeedTable(at, 1, 2, "a field");
    uint16_t v;
    std::memcpy(&v, m_image + at, 2);
    return v;
}

float CImageView::F32(uint64_t at) const {
    uint32_t bits = U32(at);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

const char* CImageView::Text(uint32_t at, const char* what) const {
    if (at == 0) return nullptr;
    if (at >= m_size || !std::memchr(m_image + at, 0, m_size - at))
        Fail("%s at %u is outside the file", what, at);
    return reinterpret_cast<const char*>(m_image + at);
}
