// The mix pass and the position step.
#include "runner/audio/mixer/vval_mix.h"

#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/mixer/float4.h"
#include "runner/audio/mixer/stopped_source_queue.h"
#include "runner/audio/mixer/vval.h"
#include "runner/audio/mixer/vval_device.h"
#include "runner/audio/mixer/vval_hooks.h"
#include "runner/audio/mixer/vval_mix_capture.h"
#include "runner/audio/mixer/vval_mix_wide.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kFractionBits = 14;
constexpr uint32_t kFractionMask = (1u << kFractionBits) - 1;
constexpr float kFractionOne = 16384.0f;
// Eight steps of the wide loops stay within 32-bit lanes.
constexpr uint32_t kWideStepLimit = 1u << 27;

VVAL_MixHistory g_history;
std::atomic<int64_t> g_catchUpReference{0};
std::atomic<StoppedSourceQueue*> g_stoppedQueue{nullptr};

uint32_t PositionStep(const VVAL_Source* s, const VVAL_Buffer* b, const ALCdevice_struct* d) {
    float step =
        s->dopplerPitch * s->pitch * float(b->frequency) / float(d->frequency) * kFractionOne;
    // Steps beyond 32 bits (absurd pitches) are held at the largest.
    if (!(step >= 0.0f)) return 0;
    if (step >= 4294967040.0f) return 4294967040u;
    return uint32_t(std::trunc(step));
}

bool Loops(const VVAL_Source* s, const VVAL_Buffer* b) {
    return s->looping && b->loopEnd > b->loopStart && b->loopEnd <= b->length;
}

// A read position inside the current buffer (or a later buffer of the queue).
struct ReadPoint {
    const VVAL_Buffer* buffer;
    uint32_t frame;
};

float SampleAt(const VVAL_Buffer* b, uint32_t frame, int32_t channel, int32_t channels,
               int32_t bytes) {
    size_t index = size_t(frame) * size_t(channels) + size_t(channel);
    switch (bytes) {
    case 1:
        return (float(static_cast<const uint8_t*>(b->data)[index]) - 128.0f) / 128.0f;
    case 2:
        return float(static_cast<const int16_t*>(b->data)[index]) / 32768.0f;
    default:
        return static_cast<const float*>(b->data)[index];
    }
}

// The frame after the read point, wrapped at the loop end or into the next queued buffer.
ReadPoint Partner(const VVAL_Source* s, ReadPoint at) {
    uint32_t next = at.frame + 1;
    if (Loops(s, at.buffer) && next >= at.buffer->loopEnd && at.frame < at.buffer->loopEnd)
        return {at.buffer, at.buffer->loopStart};
    if (next >= at.buffer->length) {
        const VVAL_Buffer* following = at.buffer->queueNext;
        if (following && following->length > 0) return {following, 0};
        return at;
    }
    return {at.buffer, next};
}

// Moves the read point on by whole frames; false at the end of play.
bool StepPosition(const VVAL_Source* s, ReadPoint& at, uint32_t whole) {
    uint32_t previous = at.frame;
    at.frame += whole;
    const VVAL_Buffer* b = at.buffer;
    if (Loops(s, b) && at.frame >= b->loopEnd && previous < b->loopEnd) {
        at.frame = (at.frame - b->loopEnd) % (b->loopEnd - b->loopStart) + b->loopStart;
        return true;
    }
    while (at.frame >= at.buffer->length) {
        const VVAL_Buffer* following = at.buffer->queueNext;
        if (!following) return false;
        at.frame -= at.buffer->length;
        at.buffer = following;
    }
    return true;
}

// Four lanes for the resampler and the steady mixes; each lane does the one-sample arithmetic.
// One sample of the buffer's data as a float.
template <int32_t Bytes> float SampleValue(const void* data, size_t index) {
    if constexpr (Bytes == 1)
        return (float(static_cast<const uint8_t*>(data)[index]) - 128.0f) / 128.0f;
    else if constexpr (Bytes == 2)
        return float(static_cast<const int16_t*>(data)[index]) / 32768.0f;
    else
        return static_cast<const float*>(data)[index];
}

// One sample before its power-of-two scale, which the weights carry instead: scaling by a power
// of two is exact, so the blend rounds as if each sample were scaled first.
template <int32_t Bytes> float RawSample(const void* data, size_t index) {
    if constexpr (Bytes == 1)
        return float(static_cast<const uint8_t*>(data)[index]) - 128.0f;
    else if constexpr (Bytes == 2)
        return float(static_cast<const int16_t*>(data)[index]);
    else
        return static_cast<const float*>(data)[index];
}

// Four raw samples in lanes; integer samples are widened and converted together.
template <int32_t Bytes>
Float4 RawSamples(const void* data, size_t i0, size_t i1, size_t i2, size_t i3) {
    if constexpr (Bytes == 4) {
        const auto* f = static_cast<const float*>(data);
        return Float4{f[i0], f[i1], f[i2], f[i3]};
    } else if constexpr (Bytes == 2) {
        const auto* v = static_cast<const int16_t*>(data);
        return __builtin_convertvector((Int4{v[i0], v[i1], v[i2], v[i3]}), Float4);
    } else {
        const auto* v = static_cast<const uint8_t*>(data);
        return __builtin_convertvector((Int4{v[i0], v[i1], v[i2], v[i3]}), Float4) - 128.0f;
    }
}

// Four words of two neighbouring 16-bit samples each: the first samples and the second ones,
// in lanes.
void SplitPairs16(const void* data, size_t i0, size_t i1, size_t i2, size_t i3, Float4& first,
                  Float4& second) {
    static_assert(std::endian::native == std::endian::little);
    const auto* v = static_cast<const int16_t*>(data);
    auto word = [v](size_t i) {
        int32_t w;
        std::memcpy(&w, v + i, sizeof w);
        return w;
    };
    Int4 words = {word(i0), word(i1), word(i2), word(i3)};
    first = __builtin_convertvector((words << 16) >> 16, Float4);
    second = __builtin_convertvector(words >> 16, Float4);
}

template <int32_t Bytes>
constexpr float kSampleScale = Bytes == 1   ? 1.0f / 128.0f
                               : Bytes == 2 ? 1.0f / 32768.0f
                                            : 1.0f;

constexpr int32_t kMaxFusedRanges = 32;

// Frames a resampler added straight onto a stereo bus, as ranges of the block's frames in
// order; the mix of the scratch buffer leaves them out.
struct FusedFrames {
    VVAL_StereoTarget target;
    int32_t ranges[kMaxFusedRanges][2];
    int32_t count = 0;
};

// Frames blended from consecutive frames of one buffer, the position moving by a fixed step;
// `k` is the first frame's place in the block.
template <int32_t Channels, int32_t Bytes>
void ResampleRun(float* out, const void* data, uint32_t length, uint64_t pos, uint32_t step,
                 uint64_t run, FusedFrames* fused, int32_t k) {
    constexpr float kScale = kSampleScale<Bytes>;
    auto at = [](uint64_t p) { return size_t(p >> kFractionBits) * Channels; };
    auto raw = [data, at](uint64_t p, size_t offset) {
        return RawSample<Bytes>(data, at(p) + offset);
    };
    uint64_t i = 0;
    if constexpr (Bytes == 2) {
        if (VVAL_MixWideEnabled() && step < kWideStepLimit) {
            VVAL_StereoTarget here;
            const VVAL_StereoTarget* target = nullptr;
            if (fused && fused->count < kMaxFusedRanges) {
                here = fused->target;
                here.dest += 2 * int64_t(k);
                target = &here;
            }
            i = VVAL_ResampleRunWide16(Channels, out, static_cast<const int16_t*>(data), length,
                                       pos, step, run, target);
            if (target && i > 0) {
                fused->ranges[fused->count][0] = k;
                fused->ranges[fused->count][1] = k + int32_t(i);
                ++fused->count;
            }
            pos += i * step;
        }
    }
    // Four frames at a time: the weights and blends in lanes, the reads one by one.
    for (; i + 4 <= run; i += 4) {
        uint64_t p0 = pos, p1 = p0 + step, p2 = p1 + step, p3 = p2 + step;
        pos = p3 + step;
        Int4 fraction = {int32_t(p0 & kFractionMask), int32_t(p1 & kFractionMask),
                         int32_t(p2 & kFractionMask), int32_t(p3 & kFractionMask)};
        Float4 weight = __builtin_convertvector(fraction, Float4) / kFractionOne;
        Float4 w0 = (1.0f - weight) * kScale;
        Float4 w1 = weight * kScale;
        float* o = out + i * Channels;
        size_t f0 = at(p0), f1 = at(p1), f2 = at(p2), f3 = at(p3);
        if constexpr (Bytes == 2 && Channels == 1) {
            Float4 a, b;
            SplitPairs16(data, f0, f1, f2, f3, a, b);
            Store4(o, a * w0 + b * w1);
        } else if constexpr (Bytes == 2) {
            Float4 leftA, rightA, leftB, rightB;
            SplitPairs16(data, f0, f1, f2, f3, leftA, rightA);
            SplitPairs16(data, f0 + 2, f1 + 2, f2 + 2, f3 + 2, leftB, rightB);
            Float4 left = leftA * w0 + leftB * w1;
            Float4 right = rightA * w0 + rightB * w1;
            Store4(o, __builtin_shufflevector(left, right, 0, 4, 1, 5));
            Store4(o + 4, __builtin_shufflevector(left, right, 2, 6, 3, 7));
        } else if constexpr (Channels == 1) {
            Float4 a = RawSamples<Bytes>(data, f0, f1, f2, f3);
            Float4 b = RawSamples<Bytes>(data, f0 + 1, f1 + 1, f2 + 1, f3 + 1);
            Store4(o, a * w0 + b * w1);
        } else {
            Float4 a01 = RawSamples<Bytes>(data, f0, f0 + 1, f1, f1 + 1);
            Float4 b01 = RawSamples<Bytes>(data, f0 + 2, f0 + 3, f1 + 2, f1 + 3);
            Float4 a23 = RawSamples<Bytes>(data, f2, f2 + 1, f3, f3 + 1);
            Float4 b23 = RawSamples<Bytes>(data, f2 + 2, f2 + 3, f3 + 2, f3 + 3);
            Float4 w0lo = {w0[0], w0[0], w0[1], w0[1]}, w1lo = {w1[0], w1[0], w1[1], w1[1]};
            Float4 w0hi = {w0[2], w0[2], w0[3], w0[3]}, w1hi = {w1[2], w1[2], w1[3], w1[3]};
            Store4(o, a01 * w0lo + b01 * w1lo);
            Store4(o + 4, a23 * w0hi + b23 * w1hi);
        }
    }
    for (; i < run; ++i, pos += step) {
        float weight = float(int32_t(pos & kFractionMask)) / kFractionOne;
        float w0 = (1.0f - weight) * kScale;
        float w1 = weight * kScale;
        float* o = out + i * Channels;
        o[0] = raw(pos, 0) * w0 + raw(pos, Channels) * w1;
        if constexpr (Channels == 2) o[1] = raw(pos, 1) * w0 + raw(pos, 3) * w1;
    }
}

// Linear-interpolating resampler for one and two channels of 8-bit, 16-bit and float samples.
// Inside a buffer, away from its end and its loop end, the partner of a frame is the next frame
// and a step only adds; those runs take the short path.
template <int32_t Channels, int32_t Bytes>
int32_t Resample(float* out, int32_t wanted, VVAL_Buffer* buffer, VVAL_Source* s,
                 ALCdevice_struct* d, FusedFrames* fused) {
    uint32_t step = PositionStep(s, buffer, d);
    ReadPoint at{buffer, s->sampleOffset};
    if (at.frame >= buffer->length) return 0;
    uint32_t f = s->fraction;
    int32_t k = 0;
    while (k < wanted) {
        const VVAL_Buffer* b = at.buffer;
        uint32_t boundary = Loops(s, b) && at.frame < b->loopEnd ? b->loopEnd : b->length;
        const void* data = b->data;
        // The frames whose read point and partner both lie before the boundary, in one run.
        if (step > 0 && at.frame + 1 < boundary) {
            uint64_t pos = uint64_t(at.frame) << kFractionBits | f;
            uint64_t last = uint64_t(boundary - 1) << kFractionBits;
            uint64_t run = std::min<uint64_t>((last - pos + step - 1) / step, uint64_t(wanted - k));
            ResampleRun<Channels, Bytes>(out + int64_t(k) * Channels, data, b->length, pos, step,
                                         run, fused, k);
            if (run > 0) {
                k += int32_t(run);
                uint32_t previous = uint32_t((pos + (run - 1) * step) >> kFractionBits);
                uint64_t next = pos + run * step;
                f = uint32_t(next) & kFractionMask;
                uint32_t whole = uint32_t(next >> kFractionBits) - previous;
                at.frame = previous;
                if (previous + whole < boundary) {
                    at.frame += whole;
                } else {
                    if (!StepPosition(s, at, whole)) return k - 1;
                    continue;
                }
            }
        }
        while (k < wanted && at.frame + 1 < boundary) {
            float weight = float(f) / kFractionOne;
            size_t index = size_t(at.frame) * Channels;
            for (int32_t ch = 0; ch < Channels; ++ch) {
                float s0 = SampleValue<Bytes>(data, index + size_t(ch));
                float s1 = SampleValue<Bytes>(data, index + Channels + size_t(ch));
                out[k * Channels + ch] = s0 * (1.0f - weight) + s1 * weight;
            }
            ++k;
            f += step;
            uint32_t whole = f >> kFractionBits;
            f &= kFractionMask;
            if (at.frame + whole < boundary) {
                at.frame += whole;
                continue;
            }
            // The sample whose step ends the play is not counted.
            if (!StepPosition(s, at, whole)) return k - 1;
            break;
        }
        if (k >= wanted || at.buffer != b || at.frame + 1 < boundary) continue;
        // The last frame before the boundary: its partner wraps or lies in the next buffer.
        ReadPoint partner = Partner(s, at);
        float weight = float(f) / kFractionOne;
        for (int32_t ch = 0; ch < Channels; ++ch) {
            float s0 = SampleAt(at.buffer, at.frame, ch, Channels, Bytes);
            float s1 = SampleAt(partner.buffer, partner.frame, ch, Channels, Bytes);
            out[k * Channels + ch] = s0 * (1.0f - weight) + s1 * weight;
        }
        ++k;
        f += step;
        uint32_t whole = f >> kFractionBits;
        f &= kFractionMask;
        if (!StepPosition(s, at, whole)) return k - 1;
    }
    return wanted;
}

using Resampler = int32_t (*)(float*, int32_t, VVAL_Buffer*, VVAL_Source*, ALCdevice_struct*,
                              FusedFrames*);

// By channels (0 .. 2) and bytes per sample (0 .. 4).
constexpr Resampler kResamplers[3][5] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, Resample<1, 1>, Resample<1, 2>, nullptr, Resample<1, 4>},
    {nullptr, Resample<2, 1>, Resample<2, 2>, nullptr, Resample<2, 4>},
};

Resampler FindResampler(int32_t channels, int32_t bytes) {
    if (channels < 0 || channels > 2 || bytes < 0 || bytes > 4) return nullptr;
    return kResamplers[channels][bytes];
}

constexpr int32_t kMaxSourceChannels = 2;
constexpr int32_t kMaxDeviceChannels = 9;

enum class PairMode : uint8_t { Skip, Flat, Ramp };

// How one source channel reaches one output channel over the block.
struct PairGain {
    float a;
    float step;
    PairMode mode;
};

// The steady stereo-device cases in one pass over the frames: each output takes one source
// channel (a mono source's only one, a stereo source's own side) at a steady gain, or nothing.
// False for any other pattern.
bool MixStereoFlat(int32_t c, const PairGain (*pairs)[kMaxDeviceChannels], const float* scratch,
                   float* dest, int32_t n) {
    auto flat = [&](int32_t j, int32_t k) { return pairs[j][k].mode == PairMode::Flat; };
    auto skip = [&](int32_t j, int32_t k) { return pairs[j][k].mode == PairMode::Skip; };
    if (c == 2 && !(skip(0, 1) && skip(1, 0))) return false;
    const int32_t r = c - 1;
    const bool onLeft = flat(0, 0), onRight = flat(r, 1);
    const float left = pairs[0][0].a, right = pairs[r][1].a;
    int32_t t = 0;
    if (VVAL_MixWideEnabled())
        t = VVAL_MixStereoWide(c, scratch, dest, n, onLeft ? &left : nullptr,
                               onRight ? &right : nullptr);
    if (onLeft && onRight) {
        Float4 gains = {left, right, left, right};
        if (c == 1) {
            for (; t + 2 <= n; t += 2) {
                Float4 x = {scratch[t], scratch[t], scratch[t + 1], scratch[t + 1]};
                Store4(dest + 2 * t, Load4(dest + 2 * t) + gains * x);
            }
        } else {
            for (; t + 2 <= n; t += 2)
                Store4(dest + 2 * t, Load4(dest + 2 * t) + gains * Load4(scratch + 2 * t));
        }
    }
    for (; t < n; ++t) {
        if (onLeft) dest[2 * t] += left * scratch[t * c];
        if (onRight) dest[2 * t + 1] += right * scratch[t * c + r];
    }
    return true;
}

// The gain of every source channel on every output channel over a mix of n frames with a ramp
// of L; a later source channel starts from the gains the earlier one left. True when any pair
// ramps.
bool PlanPairs(const ALCdevice_struct* d, int32_t c, int32_t dc, float* start, const float* end,
               int32_t L, int32_t n, PairGain (*pairs)[kMaxDeviceChannels]) {
    int32_t ramped = std::min(L, n);
    bool anyRamp = false;
    for (int32_t j = 0; j < c; ++j) {
        for (int32_t k = 0; k < dc; ++k) {
            float g = VVAL_SpeakerGain(d, c, dc, j, k);
            float a = g * start[k];
            float e = g * end[k];
            float step = L > 0 ? (e - a) / float(L) : 0.0f;
            PairGain& p = pairs[j][k];
            p = {a, step, PairMode::Skip};
            if (std::fabs(step) > 1.1920929e-7f) {
                p.mode = PairMode::Ramp;
                anyRamp = true;
                start[k] = ramped == L ? end[k] : a + float(ramped) * step;
            } else if (std::fabs(a) > 0.001f) {
                p.mode = PairMode::Flat;
            }
        }
    }
    return anyRamp;
}

// Adds the scratch frames into the bus frames through the planned pairs.
void ApplyPairs(int32_t c, const PairGain (*pairs)[kMaxDeviceChannels], const float* scratch,
                int32_t dc, float* dest, int32_t ramped, int32_t n, bool anyRamp) {
    if (!anyRamp && dc == 2 && MixStereoFlat(c, pairs, scratch, dest, n)) return;
    for (int32_t j = 0; j < c; ++j) {
        for (int32_t k = 0; k < dc; ++k) {
            const PairGain& p = pairs[j][k];
            if (p.mode == PairMode::Ramp) {
                for (int32_t t = 0; t < ramped; ++t)
                    dest[int64_t(t) * dc + k] +=
                        (p.a + float(t) * p.step) * scratch[int64_t(t) * c + j];
            } else if (p.mode == PairMode::Flat) {
                for (int32_t t = 0; t < n; ++t)
                    dest[int64_t(t) * dc + k] += p.a * scratch[int64_t(t) * c + j];
            }
        }
    }
}

// The target of a steady stereo mix of the planned pairs, when they make one.
bool SteadyStereoTarget(int32_t c, const PairGain (*pairs)[kMaxDeviceChannels], float* dest,
                        VVAL_StereoTarget& target) {
    auto flat = [&](int32_t j, int32_t k) { return pairs[j][k].mode == PairMode::Flat; };
    auto skip = [&](int32_t j, int32_t k) { return pairs[j][k].mode == PairMode::Skip; };
    if (c == 2 && !(skip(0, 1) && skip(1, 0))) return false;
    const int32_t r = c - 1;
    target = {dest, pairs[0][0].a, pairs[r][1].a, flat(0, 0), flat(r, 1)};
    return true;
}

// The steady stereo mix of the frames the resampler left in the scratch buffer.
void MixAroundFused(int32_t c, const PairGain (*pairs)[kMaxDeviceChannels], const float* scratch,
                    float* dest, int32_t n, const FusedFrames& fused) {
    int32_t t = 0;
    for (int32_t r = 0; r <= fused.count; ++r) {
        int32_t end = r < fused.count ? fused.ranges[r][0] : n;
        if (end > t)
            MixStereoFlat(c, pairs, scratch + int64_t(t) * c, dest + 2 * int64_t(t), end - t);
        if (r < fused.count) t = fused.ranges[r][1];
    }
}

// Whether the source plays on to the end of a block of n frames: it loops inside its loop, or
// its buffer holds more than the block reads.
bool PlaysThroughBlock(const VVAL_Source* s, const VVAL_Buffer* b, const ALCdevice_struct* d,
                       int32_t n) {
    if (Loops(s, b)) return s->sampleOffset < b->loopEnd;
    uint64_t last = (uint64_t(s->sampleOffset) << kFractionBits | s->fraction) +
                    uint64_t(n) * PositionStep(s, b, d);
    return (last >> kFractionBits) + 2 < b->length;
}

void RecordPass(const void* output, int32_t frames, int32_t channels, int32_t bytes) {
    VVAL_MixHistory& h = g_history;
    if (h.count == h.capacity) {
        int32_t grown = std::max(2, h.capacity * 3 / 2);
        auto* entries = static_cast<VVAL_MixHistoryEntry*>(
            std::realloc(h.entries, sizeof(VVAL_MixHistoryEntry) * grown));
        if (!entries) return;
        h.entries = entries;
        h.capacity = grown;
    }
    h.entries[h.count++] = {output, frames, channels, bytes};
    h.maxCount = std::max(h.maxCount, h.count);
}

void ConvertOutput(const float* mix, void* output, int32_t count, int32_t bytes) {
    if (bytes == 2) {
        auto* out = static_cast<int16_t*>(output);
        for (int32_t i = 0; i < count; ++i)
            out[i] = int16_t(std::trunc(std::clamp(mix[i] * 32768.0f, -32768.0f, 32767.0f)));
    } else if (bytes == 4) {
        std::memcpy(output, mix, sizeof(float) * size_t(count));
    }
}

} // namespace

VVAL_MixHistory& VVAL_GetMixHistory() {
    return g_history;
}

int64_t VVAL_CatchUpReference() {
    return g_catchUpReference.load();
}

void VVAL_SetStoppedSourceQueue(StoppedSourceQueue* queue) {
    g_stoppedQueue.store(queue);
}

float VVAL_SpeakerGain(const ALCdevice_struct* d, int32_t c, int32_t dc, int32_t j, int32_t k) {
    if (c == 1) return 1.0f;
    if (c != 2) return 0.0f;
    int32_t s = d->channelMap[k];
    int32_t front = j == 0 ? SPEAKER_FRONT_LEFT : SPEAKER_FRONT_RIGHT;
    int32_t back = j == 0 ? SPEAKER_BACK_LEFT : SPEAKER_BACK_RIGHT;
    int32_t side = j == 0 ? SPEAKER_SIDE_LEFT : SPEAKER_SIDE_RIGHT;
    if (dc == 1) return 0.707f;
    if (dc == 2) return s == front ? 1.0f : 0.0f;
    if (dc != 4 && dc != 6 && dc != 7 && dc != 8) return 0.0f;
    if (s == front || s == back) return 1.0f;
    if (dc >= 6 && s == SPEAKER_FRONT_CENTER) return 0.707f;
    if (dc == 7 && s == SPEAKER_BACK_CENTER) return 0.707f;
    if (dc == 8 && s == side) return 0.5f;
    return 0.0f;
}

void VVAL_MixChannelsRamp(const ALCdevice_struct* d, int32_t c, const float* scratch, int32_t dc,
                          float* dest, float* start, const float* end, int32_t L, int32_t first,
                          int32_t n) {
    PairGain pairs[kMaxSourceChannels][kMaxDeviceChannels];
    bool anyRamp = PlanPairs(d, c, dc, start, end, L, n, pairs);
    ApplyPairs(c, pairs, scratch, dc, dest + int64_t(first) * dc, std::min(L, n), n, anyRamp);
}

void VVAL_MixDevice(ALCdevice_struct* d, void* output, int32_t N, bool rampAndPan) {
    VVAL_Context* ctx = vvalcGetCurrentContext();
    AudioBusManager* buses = Audio_BusManager();
    int32_t dc = d->outputChannels;
    int32_t bytes = VVAL_FormatBytes(d->format);
    if (!ctx || !buses || !buses->MainBus()) {
        std::memset(output, 0, size_t(N) * size_t(dc) * size_t(bytes));
        return;
    }
    buses->Lock();
    VVAL_MutexLock(&ctx->lock);

    int32_t audibleCount = 0;
    for (VVAL_Source* s = ctx->sourceHead; s; s = s->next)
        ++audibleCount;
    auto** audible = static_cast<VVAL_Source**>(
        VVAL_Alloc(sizeof(VVAL_Source*) * size_t(std::max(audibleCount, 1))));
    int32_t count = 0;
    int32_t widest = 0;
    for (VVAL_Source* s = ctx->sourceHead; s; s = s->next) {
        if (s->state != AL_PLAYING || !s->currentBuffer || !(s->listenerMask & d->listenerMask))
            continue;
        audible[count++] = s;
        widest = std::max(widest, VVAL_FormatChannels(s->currentBuffer->format));
    }
    buses->PrepareBuffers(widest, dc, N);
    float* scratch = buses->ScratchBuffer().Data();
    int64_t clock = g_VVAL_MixerClock.load();
    const VVAL_ListenerFrame listener = VVAL_ListenerFrameOf(ctx);

    for (int32_t i = 0; i < count; ++i) {
        VVAL_Source* s = audible[i];
        if (!s->bus) s->bus = buses->MainBus();
        float* dest = s->bus->Buffer().Data();
        int32_t n = N;
        s->firstPeriodFrames = 0;
        if (s->sampleOffset == 0 && clock > 0) {
            double delay = double(s->playStamp - clock) / 1e9 * double(d->frequency);
            int64_t frames = int64_t(std::trunc(delay));
            if (frames > 0 && frames < N) {
                dest += frames * dc;
                n = N - int32_t(frames);
                s->firstPeriodFrames = n;
            }
        }
        bool fresh = s->freshStart != 0;
        if (fresh) {
            s->appliedGain = s->gain;
            VVAL_ComputeSourceGains(s, ctx, listener, d, s->gain, &s->previousGains, rampAndPan);
            s->freshStart = 0;
        }
        VVAL_SourceGains gains;
        VVAL_ComputeSourceGains(s, ctx, listener, d, s->gain, &gains, rampAndPan);

        // Stored before the resampler look-up, so a source that cannot be mixed still moves on.
        s->dopplerPitch = gains.dopplerPitch;
        VVAL_Buffer* b = s->currentBuffer;
        int32_t channels = VVAL_FormatChannels(b->format);
        int32_t sampleBytes = VVAL_FormatBytes(b->format);
        Resampler resample = FindResampler(channels, sampleBytes);
        if (!resample) {
            std::printf("no mixing function for %d source channels %d source bytes\n", channels,
                        sampleBytes);
            continue;
        }
        float* start = rampAndPan ? s->previousGains.gains : gains.gains;
        int32_t L = fresh ? 0 : n;
        // A 16-bit source that plays through the block and mixes at steady gains onto a stereo
        // bus is added there by the wide resampler itself.
        bool planned =
            dc == 2 && sampleBytes == 2 && VVAL_MixWideEnabled() && PlaysThroughBlock(s, b, d, n);
        PairGain pairs[kMaxSourceChannels][kMaxDeviceChannels];
        bool anyRamp = false;
        FusedFrames fused;
        FusedFrames* sink = nullptr;
        if (planned) {
            anyRamp = PlanPairs(d, channels, dc, start, gains.gains, L, n, pairs);
            if (!anyRamp && SteadyStereoTarget(channels, pairs, dest, fused.target)) sink = &fused;
        }
        int32_t produced = resample(scratch, n, b, s, d, sink);
        if (!planned)
            VVAL_MixChannelsRamp(d, channels, scratch, dc, dest, start, gains.gains, L, 0,
                                 std::min(n, produced));
        else if (sink)
            MixAroundFused(channels, pairs, scratch, dest, n, fused);
        else
            ApplyPairs(channels, pairs, scratch, dc, dest, std::min(L, n), n, anyRamp);
        s->previousGains = gains;
        s->appliedGain = s->gain;
    }
    VVAL_Free(audible);
    VVAL_MutexUnlock(&ctx->lock);

    AudioBuffer& mix = buses->ScratchBuffer();
    mix.Resize(dc, N);
    buses->ProcessBuses(mix.Data(), dc, N);
    ConvertOutput(mix.Data(), output, dc * N, bytes);
    RecordPass(output, N, dc, bytes);
    VVAL_CaptureMix(output, N, dc, bytes);
    int64_t now = VVAL_NowNs();
    g_VVAL_MixerClock.store(now);
    g_catchUpReference.store(now + int64_t(N / d->frequency) * 1000000000);
    buses->Unlock();
}

void VVAL_AdvanceSources(ALCdevice_struct* d, int32_t N) {
    VVAL_Context* ctx = vvalcGetCurrentContext();
    if (!ctx) return;
    std::vector<int32_t> ended;
    VVAL_MutexLock(&ctx->lock);
    for (VVAL_Source* s = ctx->sourceHead; s; s = s->next) {
        if (s->state != AL_PLAYING || !s->currentBuffer) continue;
        int32_t m = s->firstPeriodFrames > 0 ? s->firstPeriodFrames : N;
        uint32_t t = uint32_t(m) * PositionStep(s, s->currentBuffer, d) + s->fraction;
        uint32_t advance = t >> kFractionBits;
        s->sampleOffset += advance;
        s->fraction = t & kFractionMask;
        while (true) {
            VVAL_Buffer* b = s->currentBuffer;
            if (Loops(s, b) && s->sampleOffset >= b->loopEnd &&
                s->sampleOffset - advance < b->loopEnd) {
                s->sampleOffset =
                    (s->sampleOffset - b->loopEnd) % (b->loopEnd - b->loopStart) + b->loopStart;
                break;
            }
            if (s->sampleOffset < b->length) break;
            if (s->queueHead) {
                s->sampleOffset -= b->length;
                s->currentBuffer = b->queueNext;
                ++s->buffersProcessed;
                // The rest of the advance lies in the new buffer.
                advance = s->sampleOffset;
                if (s->currentBuffer) continue;
            }
            s->state = AL_STOPPED;
            s->sampleOffset = 0;
            ended.push_back(int32_t(s->id));
            break;
        }
    }
    VVAL_MutexUnlock(&ctx->lock);
    g_history.count = 0;
    StoppedSourceQueue* queue = g_stoppedQueue.load();
    if (queue && !ended.empty())
        Audio_StoppedSourceQueuePush(queue, ended.data(), int32_t(ended.size()));
}
