// The checksum of a saved frame. The sums wrap as 32-bit two's-complement numbers and fold with
// arithmetic shifts.
#include "runner/rollback/sync_ring.h"

namespace {

int32_t Fold(uint32_t sum) {
    const auto s = int32_t(sum);
    return (s & 0xFFFF) + (s >> 16);
}

} // namespace

uint32_t Rollback_Fletcher32(const uint8_t* bytes, size_t length) {
    uint32_t sum1 = 0xFFFF, sum2 = 0xFFFF;
    size_t words = length / 2;
    const uint8_t* p = bytes;
    while (words) {
        size_t block = words > 360 ? 360 : words;
        words -= block;
        while (block--) {
            const auto word = int16_t(uint16_t(p[0] | (p[1] << 8)));
            p += 2;
            sum1 += uint32_t(int32_t(word));
            sum2 += sum1;
        }
        sum1 = uint32_t(Fold(sum1));
        sum2 = uint32_t(Fold(sum2));
    }
    if (length & 1) {
        sum1 += *p;
        sum2 += sum1;
    }
    const uint32_t low = uint32_t((int32_t(sum1) >> 16) + int32_t(sum1 & 0xFFFFu));
    return ((sum2 & 0xFFFF0000u) + (sum2 << 16)) | low;
}
