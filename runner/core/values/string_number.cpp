// Number readers over the C library's conversions.
#include "runner/core/values/string_number.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Turns text into numbers by passing it to strtod or strtoll after handling the prefixes by hand.
// The conversions stop at the first character they cannot use, so "12abc" reads as 12, and a
// reader fails only when nothing was taken. The 32-bit reader builds on the 64-bit one and the
// boolean reader on the real one. On failure the output is left untouched.
bool HasPrefix(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool ReadInteger(const char* text, int base, int64_t* out) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, base);
    if (end == text) return false;
    *out = v;
    return true;
}

} // namespace

bool String_ReadReal(const char* text, double* out) {
    // "0b101" gives 5.0, and "0b" with no digit after it fails.
    if (HasPrefix(text, "0b")) {
        int64_t v;
        if (!ReadInteger(text + 2, 2, &v)) return false;
        *out = static_cast<double>(v);
        return true;
    }
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text) {
        // strtod takes nothing from "ref 12" because of the leading letters, so it is tried again
        // four characters on and gives 12.
        if (!HasPrefix(text, "ref ")) return false;
        v = std::strtod(text + 4, &end);
        if (end == text + 4) return false;
    }
    *out = v;
    return true;
}

bool String_ReadInt64(const char* text, int64_t* out) {
    if (HasPrefix(text, "0b")) return ReadInteger(text + 2, 2, out);
    if (HasPrefix(text, "0x")) return ReadInteger(text + 2, 16, out);
    return ReadInteger(text, 10, out);
}

bool String_ReadInt32(const char* text, int32_t* out) {
    int64_t v;
    if (!String_ReadInt64(text, &v)) return false;
    // Clamping comes before the cast, so 3000000000 becomes 2147483647 instead of wrapping.
    if (v > INT32_MAX) v = INT32_MAX;
    if (v < INT32_MIN) v = INT32_MIN;
    *out = static_cast<int32_t>(v);
    return true;
}

bool String_ReadBool(const char* text, bool* out) {
    double v;
    // Numbers are tried first: "0.5" is false because the comparison is strict, and "0b1" is true.
    if (String_ReadReal(text, &v)) {
        *out = v > 0.5;
        return true;
    }
    if (strcasecmp(text, "true") == 0) {
        *out = true;
        return true;
    }
    if (strcasecmp(text, "false") == 0) {
        *out = false;
        return true;
    }
    return false;
}
