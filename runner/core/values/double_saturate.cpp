// Saturating conversions of doubles to 32- and 64-bit integers.
#include "runner/core/values/double_saturate.h"

#include <cmath>

// Clamps before the cast, which is undefined for values out of range; NaN is tested first because
// it fails both range comparisons.
int32_t Double_SaturateInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d <= -2147483648.0) return INT32_MIN;
    if (d >= 2147483647.0) return INT32_MAX;
    return static_cast<int32_t>(d);
}

int64_t Double_SaturateInt64(double d) {
    if (std::isnan(d)) return 0;
    if (d <= -9223372036854775808.0) return INT64_MIN;
    // This literal rounds to 2^63, so whatever passes fits.
    if (d >= 9223372036854775807.0) return INT64_MAX;
    return static_cast<int64_t>(d);
}
