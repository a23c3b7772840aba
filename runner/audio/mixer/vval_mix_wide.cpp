// The mixer's hot loops in 256-bit lanes, compiled for AVX2 and chosen once at start, and the
// choice of width.
#include "runner/audio/mixer/vval_mix_wide.h"

#include "runner/audio/mixer/float4.h"
#include "runner/audio/mixer/vval_mix_wide512.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

using Float8 = float __attribute__((vector_size(32)));
using Int8 = int32_t __attribute__((vector_size(32)));

constexpr uint32_t kFractionBits = 14;
constexpr int32_t kFractionMask = (1 << kFractionBits) - 1;
constexpr float kFractionOne = 16384.0f;
constexpr float kScale16 = 1.0f / 32768.0f;

VVAL_MixWidth Widest() {
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2")) return VVAL_MIX_PLAIN;
    return VVAL_ProcessorHasAvx512() ? VVAL_MIX_AVX512 : VVAL_MIX_AVX2;
}

VVAL_MixWidth g_width = Widest();

#define WIDE __attribute__((target("avx2")))

WIDE inline Float8 Load8(const float* p) {
    Float8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

WIDE inline void Store8(float* p, Float8 v) {
    std::memcpy(p, &v, sizeof v);
}

// Eight 32-bit words at base + index x scale bytes.
template <int Scale> WIDE inline Int8 Gather(const int16_t* base, Int8 index) {
    return Int8(_mm256_i32gather_epi32(reinterpret_cast<const int*>(base), __m256i(index), Scale));
}

// The low and high 16-bit halves of each word, as floats.
WIDE inline void SplitWords(Int8 words, Float8& low, Float8& high) {
    static_assert(std::endian::native == std::endian::little);
    low = __builtin_convertvector((words << 16) >> 16, Float8);
    high = __builtin_convertvector(words >> 16, Float8);
}

WIDE inline Int8 LoadWords(const int16_t* p) {
    Int8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The word of each lane's frame (two channels) or of each lane's sample and the next (one
// channel), read from eight consecutive words when the lanes' frames lie within them and the
// buffer holds all of them, else gathered one by one. `frames` are counted from `base`; the
// buffer holds `readable` words from `base` on.
template <int32_t Channels>
WIDE inline Int8 Words(const int16_t* base, Int8 frames, int64_t readable) {
    if constexpr (Channels == 2) {
        if (frames[7] < 8 && readable >= 8)
            return Int8(_mm256_permutevar8x32_epi32(__m256i(LoadWords(base)), __m256i(frames)));
        return Gather<4>(base, frames);
    } else {
        // Even samples start the words of one load, odd ones those of a load one sample on.
        if (frames[7] < 16 && readable >= 17) {
            Int8 half = frames >> 1;
            Int8 even = Int8(_mm256_permutevar8x32_epi32(__m256i(LoadWords(base)), __m256i(half)));
            Int8 odd =
                Int8(_mm256_permutevar8x32_epi32(__m256i(LoadWords(base + 1)), __m256i(half)));
            return (frames & 1) != 0 ? odd : even;
        }
        return Gather<2>(base, frames);
    }
}

// Four frames onto the stereo target at its gains, as the plain stereo mix adds them.
WIDE inline void AddToTarget(bool both, Float8 gains, Int8 on, float* dest, Float8 frames) {
    Float8 d = Load8(dest);
    Float8 sum = d + gains * frames;
    Store8(dest, both ? sum : (on != 0 ? sum : d));
}

template <int32_t Channels>
WIDE uint64_t Run16(float* out, const int16_t* data, int64_t length, uint64_t pos, uint32_t step,
                    uint64_t run, const VVAL_StereoTarget* target) {
    Float8 gains = {};
    Int8 on = {};
    bool both = false;
    float* dest = nullptr;
    if (target) {
        dest = target->dest;
        float l = target->left, r = target->right;
        gains = Float8{l, r, l, r, l, r, l, r};
        int32_t a = target->onLeft ? -1 : 0, b = target->onRight ? -1 : 0;
        on = Int8{a, b, a, b, a, b, a, b};
        both = target->onLeft && target->onRight;
    }
    const Int8 offsets = Int8{0, 1, 2, 3, 4, 5, 6, 7} * int32_t(step);
    uint64_t i = 0;
    for (; i + 8 <= run; i += 8, pos += uint64_t(step) * 8) {
        int64_t first = int64_t(pos >> kFractionBits);
        const int16_t* base = data + first * Channels;
        int64_t readable = length - first;
        Int8 q = int32_t(pos & kFractionMask) + offsets;
        Int8 frame = q >> kFractionBits;
        Float8 weight = __builtin_convertvector(q & kFractionMask, Float8) / kFractionOne;
        Float8 w0 = (1.0f - weight) * kScale16;
        Float8 w1 = weight * kScale16;
        float* o = out + i * Channels;
        if constexpr (Channels == 1) {
            Float8 a, b;
            SplitWords(Words<1>(base, frame, readable), a, b);
            Float8 mono = a * w0 + b * w1;
            if (dest) {
                AddToTarget(both, gains, on, dest + 2 * i,
                            __builtin_shufflevector(mono, mono, 0, 0, 1, 1, 2, 2, 3, 3));
                AddToTarget(both, gains, on, dest + 2 * i + 8,
                            __builtin_shufflevector(mono, mono, 4, 4, 5, 5, 6, 6, 7, 7));
                continue;
            }
            Store8(o, mono);
        } else {
            Float8 leftA, rightA, leftB, rightB;
            SplitWords(Words<2>(base, frame, readable), leftA, rightA);
            SplitWords(Words<2>(base + 2, frame, readable - 1), leftB, rightB);
            Float8 left = leftA * w0 + leftB * w1;
            Float8 right = rightA * w0 + rightB * w1;
            Float8 low = __builtin_shufflevector(left, right, 0, 8, 1, 9, 2, 10, 3, 11);
            Float8 high = __builtin_shufflevector(left, right, 4, 12, 5, 13, 6, 14, 7, 15);
            if (dest) {
                AddToTarget(both, gains, on, dest + 2 * i, low);
                AddToTarget(both, gains, on, dest + 2 * i + 8, high);
                continue;
            }
            Store8(o, low);
            Store8(o + 8, high);
        }
    }
    return i;
}

// Four frames of the source channels spread over the two outputs.
template <int32_t Channels> WIDE inline Float8 StereoFrames(const float* scratch, int32_t t) {
    if constexpr (Channels == 1) {
        Float4 mono;
        std::memcpy(&mono, scratch + t, sizeof mono);
        return __builtin_shufflevector(mono, mono, 0, 0, 1, 1, 2, 2, 3, 3);
    } else {
        return Load8(scratch + 2 * t);
    }
}

template <int32_t Channels>
WIDE int32_t Stereo(const float* scratch, float* dest, int32_t n, float left, float right,
                    bool onLeft, bool onRight) {
    Float8 gains = {left, right, left, right, left, right, left, right};
    int32_t t = 0;
    if (onLeft && onRight) {
#pragma GCC unroll 2
        for (; t + 4 <= n; t += 4)
            Store8(dest + 2 * t, Load8(dest + 2 * t) + gains * StereoFrames<Channels>(scratch, t));
        return t;
    }
    // One side only: the other keeps its samples as they are.
    int32_t l = onLeft ? -1 : 0, r = onRight ? -1 : 0;
    Int8 on = {l, r, l, r, l, r, l, r};
    for (; t + 4 <= n; t += 4) {
        Float8 d = Load8(dest + 2 * t);
        Float8 sum = d + gains * StereoFrames<Channels>(scratch, t);
        Store8(dest + 2 * t, on != 0 ? sum : d);
    }
    return t;
}

} // namespace

bool VVAL_MixWideEnabled() {
    return g_width != VVAL_MIX_PLAIN;
}

VVAL_MixWidth VVAL_MixGetWidth() {
    return g_width;
}

VVAL_MixWidth VVAL_MixSetWidth(VVAL_MixWidth width) {
    g_width = std::min(width, Widest());
    return g_width;
}

uint64_t VVAL_ResampleRunWide16(int32_t channels, float* out, const int16_t* data, uint32_t length,
                                uint64_t pos, uint32_t step, uint64_t run,
                                const VVAL_StereoTarget* target) {
    uint64_t i = 0;
    VVAL_StereoTarget rest;
    if (g_width == VVAL_MIX_AVX512) {
        i = VVAL_ResampleRunWidest16(channels, out, data, length, pos, step, run, target);
        // The frames short of sixteen go eight at a time.
        pos += i * step;
        out += i * uint64_t(channels);
        if (target) {
            rest = *target;
            rest.dest += 2 * i;
            target = &rest;
        }
    }
    return i + (channels == 1 ? Run16<1>(out, data, length, pos, step, run - i, target)
                              : Run16<2>(out, data, length, pos, step, run - i, target));
}

int32_t VVAL_MixStereoWide(int32_t sourceChannels, const float* scratch, float* dest,
                           int32_t frames, const float* left, const float* right) {
    float gl = left ? *left : 0.0f, gr = right ? *right : 0.0f;
    return sourceChannels == 1 ? Stereo<1>(scratch, dest, frames, gl, gr, left, right)
                               : Stereo<2>(scratch, dest, frames, gl, gr, left, right);
}
