// The checksum of a saved frame.
#include "runner/rollback/sync_ring.h"

uint32_t Rollback_Fletcher32(const uint8_t* bytes, size_t length) {
    int32_t sum1 = 0xFFFF, sum2 = 0xFFFF;
    size_t words = length / 2;
    const uint8_t* p = bytes;
    while (words) {
        size_t block = words > 360 ? 360 : words;
        words -= block;
        while (block--) {
            const auto word = int16_t(uint16_t(p[0] | (p[1] << 8)));
            p += 2;
            sum1 += word;
            sum2 += sum1;
        }
        sum1 = (sum1 & 0xFFFF) + (sum1 >> 16);
        sum2 = (sum2 & 0xFFFF) + (sum2 >> 16);
    }
    if (length & 1) {
        sum1 += *p;
        sum2 += sum1;
    }
    const auto s1 = uint32_t(sum1), s2 = uint32_t(sum2);
    return ((s2 & 0xFFFF0000u) + (s2 << 16)) | ((uint32_t(sum1 >> 16)) + (s1 & 0xFFFFu));
}
