// Base64 encoding and decoding over the standard alphabet.
#include "runner/core/util/base64.h"

#include "runner/core/errors/error.h"

#include <cstring>

namespace {

// A character's position here is its six-bit value; Sextet computes the inverse and must agree
// with it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six bits of an alphabet character, or -1.
int32_t Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

void Base64_Encode(const uint8_t* source, int32_t length, char* destination,
                   int32_t destinationSize) {
    // Each started group of three bytes takes four characters: 4 bytes give 6 / 3 * 4 = 8, and the
    // buffer needs 9 with the NUL.
    int32_t encoded = (length + 2) / 3 * 4;
    if (destinationSize < encoded + 1) {
        Error_Report("base64_encode:: error too small a buffer passed in to base64_encode, encoded "
                     "size %d, buffer "
                     "size %d\n",
                     encoded, destinationSize);
        return;
    }
    char* out = destination;
    for (int32_t i = 0; i < length; i += 3) {
        int32_t n = length - i < 3 ? length - i : 3;
        // The group fills 24 bits from the top, with missing bytes left as zero. The single byte
        // 0x4D becomes 0x4D0000, whose first two sextets are 19 and 16, giving "TQ==".
        uint32_t bits = static_cast<uint32_t>(source[i]) << 16;
        if (n > 1) bits |= static_cast<uint32_t>(source[i + 1]) << 8;
        if (n > 2) bits |= source[i + 2];
        *out++ = kAlphabet[(bits >> 18) & 63];
        *out++ = kAlphabet[(bits >> 12) & 63];
        *out++ = n > 1 ? kAlphabet[(bits >> 6) & 63] : '=';
        *out++ = n > 2 ? kAlphabet[bits & 63] : '=';
    }
    *out = 0;
}

// Groups before the last count as three bytes without being looked at, so a foreign character
// there makes this more than Base64_Decode yields. "TWE=" has two alphabet characters after its
// first, so it gives 2; the unpadded "TWE" gives the same.
int32_t Base64_DecodedLength(const char* text) {
    auto length = static_cast<int32_t>(std::strlen(text));
    if (length < 1) return 0;
    int32_t rounded = (length + 3) / 4 * 4;
    int32_t last = rounded - 4;
    int32_t tail = 0;
    for (int32_t i = last + 1; i < rounded && i < length && Sextet(text[i]) >= 0; ++i)
        ++tail;
    return 3 * (rounded / 4 - 1) + tail;
}

int32_t Base64_Decode(const char* text, int32_t destinationSize, uint8_t* destination, bool) {
    int32_t written = 0;
    auto put = [&](uint32_t byte) {
        if (written < destinationSize) destination[written] = static_cast<uint8_t>(byte);
        // Counting goes on past the destination's end; the return value is cut to the size
        // instead.
        ++written;
    };
    for (;;) {
        int32_t group[4];
        int32_t n = 0;
        // The terminating NUL is outside the alphabet too, so the scan does not read beyond the
        // text.
        while (n < 4 && (group[n] = Sextet(text[n])) >= 0)
            ++n;
        uint32_t bits = 0;
        for (int32_t i = 0; i < n; ++i)
            bits |= static_cast<uint32_t>(group[i]) << (18 - 6 * i);
        // n characters carry n - 1 whole bytes: three give two, and a lone one gives none.
        for (int32_t i = 0; i + 1 < n; ++i)
            put(bits >> (16 - 8 * i));
        if (n < 4) break;
        text += 4;
    }
    return written < destinationSize ? written : destinationSize;
}
