// The 16-bit resampler in 512-bit lanes, sixteen frames at a time, for processors with AVX-512.
#include "runner/audio/mixer/vval_mix_wide512.h"

#include <immintrin.h>

namespace {

using Floats = float __attribute__((vector_size(64)));
using Ints = int32_t __attribute__((vector_size(64)));

constexpr uint32_t kFractionBits = 14;
constexpr int32_t kFractionMask = (1 << kFractionBits) - 1;
// A power of two: the product is the quotient.
constexpr float kPerFraction = 1.0f / 16384.0f;
// A sample is read as its value times 2^16 (the upper half of a 32-bit word), so the weights
// carry 2^-16 on top of the 16-bit scale: both are powers of two, and the products round as the
// plain loops' do.
constexpr float kScale16Words = 1.0f / 32768.0f / 65536.0f;

// The zero-masked forms with every lane on stand for the plain ones, which start from an
// undefined vector.
constexpr __mmask16 kAll = 0xFFFF;

#define WIDEST __attribute__((target("avx512f,avx512bw")))

// The upper and the lower 16-bit half of each word, as floats times 2^16.
WIDEST inline Floats UpperHalves(Ints words) {
    return __builtin_convertvector(words & int32_t(0xFFFF0000u), Floats);
}

WIDEST inline Floats LowerHalves(Ints words) {
    return __builtin_convertvector(words << 16, Floats);
}

// The word of each lane's frame (two channels), or each lane's sample and the next (one
// channel), as in the 256-bit loops: from one load when the lanes' reads lie within it and the
// buffer holds it, else gathered. `last` is the highest of `frames`.
template <int32_t Channels>
WIDEST inline Ints Words(const int16_t* base, Ints frames, int32_t last, int64_t readable) {
    if constexpr (Channels == 2) {
        if (last < 16 && readable >= 16)
            return Ints(
                _mm512_maskz_permutexvar_epi32(kAll, __m512i(frames), _mm512_loadu_si512(base)));
        return Ints(
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, __m512i(frames), base, 4));
    } else {
        // Each lane's two samples go to the two halves of its word.
        if (last < 31 && readable >= 32) {
            Ints pairs = frames * 0x10001 + (1 << 16);
            return Ints(_mm512_maskz_permutexvar_epi16(~__mmask32(0), __m512i(pairs),
                                                       _mm512_loadu_si512(base)));
        }
        return Ints(
            _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, __m512i(frames), base, 2));
    }
}

// Eight frames onto the stereo target at its gains; only the lanes in `on` change.
WIDEST inline void AddToTarget(__mmask16 on, Floats gains, float* dest, Floats frames) {
    __m512 d = _mm512_loadu_ps(dest);
    __m512 product = __m512(gains * frames);
    if (on == kAll)
        _mm512_storeu_ps(dest, _mm512_add_ps(d, product));
    else
        _mm512_storeu_ps(dest, _mm512_mask_add_ps(d, on, d, product));
}

template <int32_t Channels>
WIDEST uint64_t Run(float* out, const int16_t* data, int64_t length, uint64_t pos, uint32_t step,
                    uint64_t run, const VVAL_StereoTarget* target) {
    Floats gains = {};
    __mmask16 on = 0;
    float* dest = nullptr;
    if (target) {
        float l = target->left, r = target->right;
        gains = Floats{l, r, l, r, l, r, l, r, l, r, l, r, l, r, l, r};
        on = __mmask16((target->onLeft ? 0x5555 : 0) | (target->onRight ? 0xAAAA : 0));
        dest = target->dest;
    }
    const Ints offsets = Ints{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} * int32_t(step);
    uint64_t i = 0;
    for (; i + 16 <= run; i += 16, pos += uint64_t(step) * 16) {
        int64_t first = int64_t(pos >> kFractionBits);
        const int16_t* base = data + first * Channels;
        int64_t readable = length - first;
        int32_t start = int32_t(pos & kFractionMask);
        Ints q = start + offsets;
        Ints frame = q >> kFractionBits;
        int32_t last = int32_t((uint32_t(start) + 15 * step) >> kFractionBits);
        Floats weight = __builtin_convertvector(q & kFractionMask, Floats) * kPerFraction;
        Floats w0 = (1.0f - weight) * kScale16Words;
        Floats w1 = weight * kScale16Words;
        Floats low, high;
        if constexpr (Channels == 1) {
            Ints words = Words<1>(base, frame, last, readable);
            Floats mono = LowerHalves(words) * w0 + UpperHalves(words) * w1;
            if (!dest) {
                _mm512_storeu_ps(out + i, __m512(mono));
                continue;
            }
            low =
                __builtin_shufflevector(mono, mono, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
            high = __builtin_shufflevector(mono, mono, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13,
                                           14, 14, 15, 15);
        } else {
            // Both reads of a lane take the same path.
            Ints a = Words<2>(base, frame, last + 1, readable);
            Ints b = Words<2>(base, frame + 1, last + 1, readable);
            Floats left = LowerHalves(a) * w0 + LowerHalves(b) * w1;
            Floats right = UpperHalves(a) * w0 + UpperHalves(b) * w1;
            low = __builtin_shufflevector(left, right, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6,
                                          22, 7, 23);
            high = __builtin_shufflevector(left, right, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13,
                                           29, 14, 30, 15, 31);
            if (!dest) {
                _mm512_storeu_ps(out + 2 * i, __m512(low));
                _mm512_storeu_ps(out + 2 * i + 16, __m512(high));
                continue;
            }
        }
        AddToTarget(on, gains, dest + 2 * i, low);
        AddToTarget(on, gains, dest + 2 * i + 16, high);
    }
    return i;
}

bool ProcessorHasAvx512() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

} // namespace

bool VVAL_ProcessorHasAvx512() {
    static const bool has = ProcessorHasAvx512();
    return has;
}

uint64_t VVAL_ResampleRunWidest16(int32_t channels, float* out, const int16_t* data,
                                  uint32_t length, uint64_t pos, uint32_t step, uint64_t run,
                                  const VVAL_StereoTarget* target) {
    return channels == 1 ? Run<1>(out, data, length, pos, step, run, target)
                         : Run<2>(out, data, length, pos, step, run, target);
}
