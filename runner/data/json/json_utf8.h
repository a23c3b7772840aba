// What the JSON readers share of reading text: hexadecimal digits, a code point written as
// UTF-8, and the length of a well-formed UTF-8 sequence.
#pragma once

#include <cstdint>
#include <string>

// The value of a hexadecimal digit, or -1.
inline int32_t JsonUtf8_HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Appends the code point as UTF-8; a surrogate takes the three bytes of its number.
inline void JsonUtf8_Append(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (code >> 6)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (code >> 12)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (code >> 18)));
        text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The length of the well-formed UTF-8 sequence at p (lead byte 0x80 or above) that ends by
// `end`, or 0. A text ended by a zero byte may pass p + 4: the zero is no tail byte.
inline int32_t JsonUtf8_Length(const unsigned char* p, const unsigned char* end) {
    const auto tail = [&](int32_t i) { return p + i < end && p[i] >= 0x80 && p[i] <= 0xBF; };
    const unsigned char lead = p[0];
    if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return tail(1) && p[1] >= low && p[1] <= high && tail(2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return tail(1) && p[1] >= low && p[1] <= high && tail(2) && tail(3) ? 4 : 0;
    }
    return 0;
}
