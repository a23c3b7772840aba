// NumberText_Format: decimal digits from the correctly rounded std::to_chars conversions, then
// the layout: exponent form for very large or small points, plain form otherwise.
#include "runner/core/text/number_text.h"

#include "runner/core/text/double_class.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// A double's exact decimal expansion never has more significant digits than this; further
// requested digits would all be zeros and are dropped anyway.
constexpr int kMaxExactDigits = 767;

// The value is 0.d1...dm x 10^point; no trailing zeros.
struct DecimalDigits {
    char digits[kMaxExactDigits + 32];
    int count;
    int point;
};

// Fills d from the scientific text of a positive finite value; digits 0 asks for the shortest.
void Decimal_Convert(double magnitude, int digits, DecimalDigits* d) {
    // The 32 spare bytes cover the point and an exponent such as e-308.
    char text[sizeof d->digits];
    std::to_chars_result r =
        digits == 0
            ? std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific)
            : std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific,
                            std::min(digits, kMaxExactDigits) - 1);
    const char* e = std::find(text, r.ptr, 'e');
    int count = 0;
    for (const char* p = text; p != e; ++p)
        if (*p != '.') d->digits[count++] = *p;
    // Zeros that the requested precision added are dropped: 100 at 3 digits reads 1.00e+02 and
    // keeps only the digit 1.
    while (count > 1 && d->digits[count - 1] == '0')
        --count;
    int exponent = 0;
    const char* p = e + 1;
    // std::from_chars accepts a minus sign but no plus, so the plus is stepped over.
    std::from_chars(*p == '+' ? p + 1 : p, r.ptr, exponent);
    d->count = count;
    // Scientific text has one digit before the point, the 0.d1...dm form has none: 1.5e+02 gives
    // the digits 15 and point 3.
    d->point = exponent + 1;
}

int DecimalLength(unsigned n) {
    int length = 1;
    for (; n >= 10; n /= 10)
        ++length;
    return length;
}

char* PutText(char* out, const char* text) {
    size_t length = std::strlen(text);
    std::memcpy(out, text, length);
    return out + length;
}

char* PutZeros(char* out, int count) {
    std::memset(out, '0', count);
    return out + count;
}

} // namespace

char* NumberText_Format(char* buffer, double value, int digits, size_t size) {
    if (digits < 0) digits = 0;
    // Made before anything is written, this check also covers the fixed texts below: the longest,
    // "-Infinity", takes 10 bytes with its NUL.
    if (size < static_cast<size_t>(digits) + 10) return nullptr;

    uint64_t bits = std::bit_cast<uint64_t>(value);
    bool negative = (bits >> 63) != 0;
    char* out = buffer;
    if (Double_IsInfOrNaN(value)) {
        if (bits & 0x000FFFFFFFFFFFFFull) {
            out = PutText(out, "NaN");
        } else {
            out = PutText(out, negative ? "-Infinity" : "Infinity");
        }
        *out = '\0';
        return out;
    }
    // The shift drops the sign bit, so both zeros match; Decimal_Convert then gets only positive
    // finite values.
    if ((bits << 1) == 0) {
        out = PutText(out, negative ? "-0" : "0");
        *out = '\0';
        return out;
    }

    DecimalDigits d;
    Decimal_Convert(std::fabs(value), digits, &d);
    const int m = d.count;
    const int k = d.point;
    if (size < static_cast<size_t>(m) + 6) return nullptr;

    // With one digit (m = 1), 1e20 has k = 21 and stays plain, while 1e21 has k = 22 and becomes
    // "1e+21". At the small end, 0.000001 has k = -5 and stays plain; 0.0000001 has k = -6 and
    // becomes "1e-7".
    const bool exponentForm = k < -5 || k > m + 20;
    const unsigned exponent = static_cast<unsigned>(k - 1 >= 0 ? k - 1 : 1 - k);
    // The exact length is worked out before the first write, so a null return leaves the buffer
    // untouched. Each branch here must match the writing branch below.
    size_t length = negative ? 1 : 0;
    if (exponentForm) {
        length += 1 + (m > 1 ? m : 0) + 2 + DecimalLength(exponent);
    } else if (k > 0) {
        length += std::max(k, m) + (m > k ? 1 : 0);
    } else {
        length += 2 + -k + m;
    }
    if (length + 1 > size) return nullptr;

    if (negative) *out++ = '-';
    if (exponentForm) {
        *out++ = d.digits[0];
        if (m > 1) {
            *out++ = '.';
            out = std::copy(d.digits + 1, d.digits + m, out);
        }
        *out++ = 'e';
        *out++ = k - 1 >= 0 ? '+' : '-';
        out = std::to_chars(out, out + DecimalLength(exponent), exponent).ptr;
    } else if (k > 0) {
        // The digits 12345 with k = 3 give "123.45"; the digits 12 with k = 4 are padded to
        // "1200".
        out = std::copy(d.digits, d.digits + std::min(k, m), out);
        if (m > k) {
            *out++ = '.';
            out = std::copy(d.digits + k, d.digits + m, out);
        } else {
            out = PutZeros(out, k - m);
        }
    } else {
        out = PutText(out, "0.");
        // k is 0 or negative here: 0.05 has the digit 5 and k = -1, so one zero goes before it.
        out = PutZeros(out, -k);
        out = std::copy(d.digits, d.digits + m, out);
    }
    *out = '\0';
    return out;
}
