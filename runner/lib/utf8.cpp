// UTF-8 decoding, counting and comparison on NUL-terminated text.
#include "runner/lib/utf8.h"

#include <locale.h>
#include <wctype.h>

namespace {

// Lower case of a code point of the basic plane through the C library's Unicode tables;
// ASCII only when the UTF-8 locale is missing.
uint32_t LowerCase16(uint32_t c) {
    // The locale is made on the first call and kept for the life of the process; when it can't be
    // made the handle stays null and later calls fold ASCII only.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    if (c > 0xFFFF) return c;
    if (utf8) return static_cast<uint32_t>(towlower_l(static_cast<wint_t>(c), utf8));
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

} // namespace

// The bytes E2 82 AC give length 3 and a start value of 2, then 0x82, then 0x20AC, and the cursor
// moves by 3.
uint32_t UTF8_GetChar(const char** cursor) {
    auto p = reinterpret_cast<const uint8_t*>(*cursor);
    uint32_t first = p[0];
    int length;
    uint32_t value;
    if (first < 0x80) {
        length = 1;
        value = first;
    } else if ((first & 0xF8) == 0xF0) {
        // Lead bytes F0 to F7 also have bit 0x20 set, so this case must be tested before the
        // three-byte one.
        length = 4;
        value = first & 0x07;
    } else if (first & 0x20) {
        length = 3;
        value = first & 0x0F;
    } else {
        length = 2;
        value = first & 0x1F;
    }
    // i counts the bytes consumed. A NUL inside a sequence is not consumed, and a NUL as first
    // byte leaves the cursor in place, so further calls at the end of the text keep returning 0.
    int i = 1;
    for (; i < length && p[i] != 0; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    *cursor += first == 0 ? 0 : i;
    return value;
}

int32_t UTF8_Length(const char* text) {
    int32_t count = 0;
    for (auto p = reinterpret_cast<const uint8_t*>(text); *p; ++p)
        if ((*p & 0xC0) != 0x80) ++count;
    return count;
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
    if (n < 1) n = 1;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        // The unsigned difference wraps and the cast restores its sign: 'a' against 'b' gives -1.
        if (ca != cb) return static_cast<int32_t>(ca - cb);
        if (ca == 0) return 0;
    }
    return 0;
}

int32_t UTF8_CompareNoCase(const char* a, const char* b) {
    for (;;) {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        // Equal pairs go on until both texts end, where the difference is 0. "a" against "B" gives
        // 97 - 66 = 31, because the sign comes from the characters as written.
        if (LowerCase16(ca) != LowerCase16(cb) || ca == 0) return static_cast<int32_t>(ca - cb);
    }
}
