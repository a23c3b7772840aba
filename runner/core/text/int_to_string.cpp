// IntToString: digits written backwards into a scratch area, then copied out.
#include "runner/core/text/int_to_string.h"

// Peels digits off the unsigned magnitude, lowest first, then copies them out in reverse: 26 in
// radix 16 gathers 'a', then '1', and gives "1a".
char* IntToString(int32_t n, char* buffer, int32_t radix) {
    char* out = buffer;
    if (radix < 2 || radix > 36) {
        *out = '\0';
        return buffer;
    }
    uint32_t magnitude = static_cast<uint32_t>(n);
    if (radix == 10 && n < 0) {
        *out++ = '-';
        // Negating as unsigned also works for INT32_MIN, giving 2147483648.
        magnitude = 0u - magnitude;
    }
    char digits[32];
    int32_t count = 0;
    do {
        digits[count++] =
            "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % static_cast<uint32_t>(radix)];
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude != 0);
    while (count > 0)
        *out++ = digits[--count];
    *out = '\0';
    return buffer;
}
