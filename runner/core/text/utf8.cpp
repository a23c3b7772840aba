// UTF-8 decoding, encoding, counting, comparison and the white-space set on NUL-terminated text.
#include "runner/core/text/utf8.h"

#include "runner/core/text/wide_case.h"

namespace {

// Walks and builds NUL-terminated UTF-8 by trusting the first byte of a character for its length.
// UTF8_GetChar is the decoder under the peek, compare and search routines, and it stays put on the
// NUL, so repeated reads at the end keep giving 0. UTF8_Length and UTF8_FindLastOf instead
// recognise continuation bytes by their top two bits.
bool IsContinuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

const char* UTF8_Next(const char* p) {
    int32_t size = UTF8_CharSize(static_cast<uint8_t>(*p));
    if (*p == 0) return p;
    // Each trailing byte is tested, so a character cut short stops on the NUL: E2 82 00 advances
    // by two, not three.
    for (int32_t i = 1; i < size; ++i)
        if (p[i] == 0) return p + i;
    return p + size;
}

const char* UTF8_Skip(const char* text, int32_t n) {
    for (; n > 0 && *text; --n)
        text = UTF8_Next(text);
    return text;
}

uint32_t UTF8_GetChar(const char** cursor) {
    auto p = reinterpret_cast<const uint8_t*>(*cursor);
    uint32_t first = p[0];
    int32_t length = UTF8_CharSize(static_cast<uint8_t>(first));
    uint32_t value;
    if (length == 1)
        value = first;
    else if (length == 4)
        value = first & 0x07;
    else if (length == 3)
        value = first & 0x0F;
    else
        value = first & 0x1F;
    int32_t i = 1;
    // Each trailing byte adds six bits: E2 82 AC goes from 2 to 130 to 8364, which is U+20AC.
    for (; i < length && p[i] != 0; ++i)
        value = (value << 6) | (p[i] & 0x3F);
    *cursor += first == 0 ? 0 : i;
    return value;
}

int32_t UTF8_PutSize(uint32_t codePoint) {
    if (codePoint < 0x80) return 1;
    if (codePoint < 0x800) return 2;
    if (codePoint < 0x10000) return 3;
    return 4;
}

// UTF8_PutSize picks the branch, so a buffer sized with it fits exactly. No NUL is written; the
// caller adds it.
void UTF8_PutChar(char** cursor, uint32_t c) {
    auto p = reinterpret_cast<uint8_t*>(*cursor);
    switch (UTF8_PutSize(c)) {
    case 1:
        p[0] = static_cast<uint8_t>(c);
        *cursor += 1;
        break;
    case 2:
        p[0] = static_cast<uint8_t>(0xC0 | ((c >> 6) & 0x1F));
        p[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        *cursor += 2;
        break;
    case 3:
        p[0] = static_cast<uint8_t>(0xE0 | ((c >> 12) & 0x0F));
        p[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        p[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        *cursor += 3;
        break;
    default:
        p[0] = static_cast<uint8_t>(0xF0 | ((c >> 18) & 0x07));
        p[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        p[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        p[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        *cursor += 4;
        break;
    }
}

uint32_t UTF8_PeekChar(const char* text) {
    // Only the local copy of the pointer moves.
    return UTF8_GetChar(&text);
}

int32_t UTF8_Length(const char* text) {
    int32_t count = 0;
    for (auto p = reinterpret_cast<const uint8_t*>(text); *p; ++p)
        if (!IsContinuation(*p)) ++count;
    return count;
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
    if (n < 1) n = 1;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        // Decoded values stay below 2^21, so the wrapped unsigned difference converts to the right
        // sign.
        if (ca != cb) return static_cast<int32_t>(ca - cb);
        if (ca == 0) return 0;
    }
    return 0;
}

int32_t UTF8_CompareNoCase(const char* a, const char* b) {
    for (;;) {
        uint32_t ca = UTF8_GetChar(&a);
        uint32_t cb = UTF8_GetChar(&b);
        // Lower case only decides whether the pair differs; the result uses the original
        // characters. "a" against "B" gives 97 - 66 = 31, so the sign is not a caseless ordering.
        if (WideChar_ToLower(ca) != WideChar_ToLower(cb) || ca == 0)
            return static_cast<int32_t>(ca - cb);
    }
}

const char* UTF8_FindLastOf(const char* text, uint32_t c1, uint32_t c2) {
    const char* p = text;
    while (*p)
        ++p;
    while (p > text) {
        --p;
        // Backs up to the first byte of the character before decoding; the bound stops text made
        // only of continuation bytes from running past the start.
        while (p > text && IsContinuation(static_cast<uint8_t>(*p)))
            --p;
        uint32_t c = UTF8_PeekChar(p);
        if (c == c1 || c == c2) return p;
    }
    return nullptr;
}

// At the NUL this is false, so a forward trimming loop ends there. The set is not that of
// Unicode_IsSpace: U+0085, for one, counts only here.
bool String_IsWhitespace(const char* position) {
    uint32_t c = UTF8_PeekChar(position);
    if (c >= 0x09 && c <= 0x0D) return true;
    if (c >= 0x2000 && c <= 0x200D) return true;
    switch (c) {
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x2060:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return false;
    }
}
