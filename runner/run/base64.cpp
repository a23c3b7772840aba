// Base64 encoding and decoding of byte blocks.
#include "runner/run/base64.h"

#include "runner/code/error.h"

#include <cstring>

namespace {

// Converts between bytes and text by regrouping bits: three bytes form 24 bits, which become four
// characters of 6 bits each. Encoding indexes this alphabet and decoding reverses it through
// Sextet, so the two must agree. Base64_DecodedLength predicts the size from the text length and
// the last group, while Base64_Decode stops at the first character outside the alphabet.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The character's 6-bit value, or -1 outside the alphabet.
int Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

void Base64_Encode(const void* source, int32_t length, char* destination, int32_t destinationSize) {
    if (length < 0) length = 0;
    // Rounds up to whole groups: 5 bytes give 4 * (7 / 3) = 8 characters, plus one for the ending
    // zero. The 64-bit type keeps large lengths from overflowing.
    int64_t encoded = 4 * ((int64_t{length} + 2) / 3);
    if (!destination || destinationSize < encoded + 1) {
        Error_Report("base64_encode:: error too small a buffer passed in to base64_encode, encoded "
                     "size %d, buffer size %d\n",
                     static_cast<int32_t>(encoded), destinationSize);
        return;
    }
    const auto* p = static_cast<const uint8_t*>(source);
    char* out = destination;
    int32_t i = 0;
    for (; i + 3 <= length; i += 3) {
        uint32_t group = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8 | p[i + 2];
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = kAlphabet[(group >> 6) & 63];
        *out++ = kAlphabet[group & 63];
    }
    if (i < length) {
        // One or two bytes are left, and the missing ones count as zero bits. The single byte 77
        // gives the values 19 and 16, written as "TQ==".
        uint32_t group = uint32_t{p[i]} << 16 | (i + 1 < length ? uint32_t{p[i + 1]} << 8 : 0);
        *out++ = kAlphabet[group >> 18];
        *out++ = kAlphabet[(group >> 12) & 63];
        *out++ = i + 1 < length ? kAlphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    *out = 0;
}

int32_t Base64_DecodedLength(const char* text) {
    if (!text) return 0;
    size_t length = std::strlen(text);
    if (length < 1) return 0;
    // Text without full padding is rounded up to a whole group: length 7 counts as 8, so the last
    // group starts at 4. The groups before it give 3 bytes each.
    size_t rounded = (length + 3) / 4 * 4;
    size_t last = rounded - 4;
    int32_t count = static_cast<int32_t>(3 * (rounded / 4 - 1));
    // Positions 2 to 4 of the last group, up to the first "=" or other character.
    for (size_t i = last + 1; i < last + 4 && i < length && Sextet(text[i]) >= 0; ++i)
        ++count;
    return count;
}

int32_t Base64_Decode(const char* text, int32_t destinationSize, uint8_t* destination, bool) {
    if (!text || !destination) return 0;
    int32_t written = 0;
    auto put = [&](uint8_t byte) {
        if (written < destinationSize) destination[written] = byte;
        // The count goes on past the end of the destination, and the final return caps it.
        ++written;
    };
    int values[4];
    for (const char* p = text;;) {
        int n = 0;
        // The ending zero is outside the alphabet too, so reading stops there and does not run
        // past the text.
        while (n < 4 && (values[n] = Sextet(p[n])) >= 0)
            ++n;
        // A byte needs at least two characters, so a lone last character yields nothing. From
        // "TQ==" the values 19 and 16 give 76 | 1 = 77.
        if (n >= 2) put(static_cast<uint8_t>(values[0] << 2 | values[1] >> 4));
        if (n >= 3) put(static_cast<uint8_t>((values[1] & 15) << 4 | values[2] >> 2));
        if (n == 4) put(static_cast<uint8_t>((values[2] & 3) << 6 | values[3]));
        if (n < 4) break;
        p += 4;
    }
    return written < destinationSize ? written : destinationSize;
}
