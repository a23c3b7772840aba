// The effect base and the gain effect.
#include "runner/audio/effects/audio_effect.h"

#include "runner/audio/mixer/float4.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Holds what the effects share, ids, clamping and the bypass flag, plus the gain effect. Ids count
// up from 0 through one atomic counter. Gain changes jump, so Process soon finds a steady gain and
// scales the rest of the block in one pass.
std::atomic<int32_t> g_nextEffectId{0};

constexpr double kLargest = std::numeric_limits<double>::max();

} // namespace

double AudioEffect_Clamp(double value, double lo, double hi) {
    // Comparisons with NaN are false, so without this test NaN would be returned unchanged.
    if (std::isnan(value)) return lo;
    return value < lo ? lo : value > hi ? hi : value;
}

AudioEffect::AudioEffect() : m_id(g_nextEffectId.fetch_add(1)) {}

void AudioEffect::SetBypassParam(double value) {
    m_bypass = AudioEffect_Clamp(value, 0.0, 1.0) != 0.0;
}

GainEffect::GainEffect() {
    m_gain.Jump(1.0);
}

GainEffect::GainEffect(const double* params) {
    SetBypassParam(params[0]);
    m_gain.Jump(AudioEffect_Clamp(params[1], 0.0, kLargest));
}

void GainEffect::Process(float* samples, int32_t channels, int32_t frames) {
    for (int32_t f = 0; f < frames; ++f) {
        double before = m_gain.current;
        m_gain.Step();
        if (m_bypass) continue;
        double g = m_gain.current;
        // A step that leaves the gain as it was leaves it so for the rest of the block.
        bool settled = g == before;
        float* frame = samples + int64_t(f) * channels;
        // With 2 channels and 512 frames, a gain settled at frame 0 gives a count of 1024 and the
        // loop ends after it; otherwise only this frame's 2 samples are scaled.
        int64_t count = settled ? int64_t(frames - f) * channels : channels;
        int64_t i = 0;
        for (; i + 4 <= count; i += 4) {
            const Double4 y = __builtin_convertvector(Load4(frame + i), Double4) * g;
            Store4(frame + i, __builtin_convertvector(y, Float4));
        }
        // Takes the samples left after the groups of four: a count of 6 leaves 2.
        for (; i < count; ++i)
            frame[i] = float(double(frame[i]) * g);
        if (settled) return;
    }
}

void GainEffect::SetParam(int32_t index, double value) {
    if (index == 0)
        SetBypassParam(value);
    else if (index == 1)
        SetGain(value);
}

void GainEffect::SetGain(double gain) {
    m_gain.Jump(AudioEffect_Clamp(gain, 0.0, kLargest));
}
