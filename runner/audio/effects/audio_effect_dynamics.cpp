// The bitcrusher and the compressor, and the ramp and envelope follower they use.
#include "runner/audio/effects/audio_effects.h"
#include "runner/audio/effects/audio_effects_time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Implements two effects that work frame by frame, and the factory that builds every effect type.
// The bitcrusher holds and quantises samples, then blends them with the input; the compressor
// follows the loudest channel's level and turns all channels down together. Setters only store
// limited values, and Process moves gains and mix towards them one frame at a time. Both keep
// their state running while bypassed, so switching back on does not start from stale levels.
constexpr double kLargest = std::numeric_limits<double>::max();

} // namespace

// Spreads the change evenly over length steps, starting from the current value even if an earlier
// ramp is unfinished. From 0 to 1 with a length of 4, each step adds 0.25.
void ParamRamp::SetTarget(double v) {
    target = v;
    remaining = length;
    step = (v - current) / double(length);
}

void ParamRamp::Step() {
    if (remaining <= 0) {
        // Once the count has run out, the value is set to the target exactly, which removes the
        // rounding error of the added steps.
        current = target;
        step = 0.0;
        remaining = 0;
        return;
    }
    --remaining;
    current += step;
}

BitcrusherEffect::BitcrusherEffect(const double* params) {
    SetBypassParam(params[0]);
    m_gain.Jump(AudioEffect_Clamp(params[1], 0.0, kLargest));
    // Clamping before the cast keeps the conversion in range, and the cast drops the fraction: 2.9
    // becomes 2. The minimum of 1 also keeps the modulo in Process from dividing by zero.
    m_factor = int32_t(AudioEffect_Clamp(params[2], 1.0, 100.0));
    m_resolution = int32_t(AudioEffect_Clamp(params[3], 2.0, 16.0));
    double mix = AudioEffect_Clamp(params[4], 0.0, 1.0);
    m_mix = ParamRamp(mix);
}

void BitcrusherEffect::Process(float* samples, int32_t channels, int32_t frames) {
    int32_t n = std::min(channels, 8);
    for (int32_t f = 0; f < frames; ++f) {
        float* frame = samples + int64_t(f) * n;
        m_gain.Step();
        m_mix.Step();
        double m = m_mix.current;
        double e = std::ldexp(1.0, m_resolution - 1);
        for (int32_t k = 0; k < n; ++k) {
            // A new input sample is taken only when the counter is 0; the following frames repeat
            // the held one, which lowers the effective sample rate by m_factor.
            if (m_counter == 0)
                m_held[k] = std::clamp(double(frame[k]) * m_gain.current, -1.0, 1.0);
            if (m_bypass) continue;
            // The positive side has one step fewer, as in signed integers. At resolution 4, e is
            // 8: 0.5 becomes round(3.5) / 7, about 0.571, while -0.5 becomes -4 / 8 and stays
            // -0.5.
            double h = m_held[k] > 0 ? e - 1 : e;
            m_held[k] = std::round(m_held[k] * h) / h;
            frame[k] = float((1.0 - m) * frame[k]);
            frame[k] = float(m * m_held[k] + frame[k]);
        }
        // Advances once per frame, after all channels, so they are sampled together. If the factor
        // drops from 10 to 4 while the counter is 7, the next value is 8 % 4, which is 0.
        m_counter = (m_counter + 1) % m_factor;
    }
}

void BitcrusherEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0:
        SetBypassParam(value);
        break;
    case 1:
        // Only the target moves, so the gain glides in Process; the constructor jumps instead.
        m_gain.target = AudioEffect_Clamp(value, 0.0, kLargest);
        break;
    case 2:
        m_factor = int32_t(AudioEffect_Clamp(value, 1.0, 100.0));
        break;
    case 3:
        m_resolution = int32_t(AudioEffect_Clamp(value, 2.0, 16.0));
        break;
    case 4:
        m_mix.SetTarget(AudioEffect_Clamp(value, 0.0, 1.0));
        break;
    default:
        break;
    }
}

void EnvelopeFollower::Setup(int32_t rate, double attack, double release) {
    attackRate = releaseRate = rate;
    attackTime = attack;
    releaseTime = release;
    // The share of the old envelope kept per frame: at 48000 Hz and 0.05 s it is exp(-1 / 2400),
    // about 0.99958. A longer time gives a slower envelope.
    attackCoef = std::exp(-1.0 / (double(rate) * attack));
    releaseCoef = std::exp(-1.0 / (double(rate) * release));
}

void EnvelopeFollower::Update(double attack, double release) {
    // Process calls this for every frame, so the exponential is computed again only when the time
    // has changed.
    if (attack != attackTime) {
        attackTime = attack;
        attackCoef = std::exp(-1.0 / (double(attackRate) * attack));
    }
    if (release != releaseTime) {
        releaseTime = release;
        releaseCoef = std::exp(-1.0 / (double(releaseRate) * release));
    }
}

CompressorEffect::CompressorEffect(const double* params, AudioDeviceFormat format)
    : m_threshold(AudioEffect_Clamp(params[2], 0.001, 1.0)),
      m_ratio(AudioEffect_Clamp(params[3], 1.0, kLargest)),
      m_attack(AudioEffect_Clamp(params[4], 0.001, 0.1)),
      m_release(AudioEffect_Clamp(params[5], 0.01, 1.0)) {
    // These times are only a start; the first frame's Update replaces them with the effect's own
    // attack and release.
    m_follower.Setup(format.sampleRate, 0.05, 0.25);
    SetBypassParam(params[0]);
    m_inGain.Jump(AudioEffect_Clamp(params[1], 0.0, kLargest));
    m_outGain.Jump(AudioEffect_Clamp(params[6], 0.0, kLargest));
}

void CompressorEffect::Process(float* samples, int32_t channels, int32_t frames) {
    int32_t n = std::min(channels, 8);
    for (int32_t f = 0; f < frames; ++f) {
        float* frame = samples + int64_t(f) * n;
        m_inGain.Step();
        double g = m_inGain.current;
        double v[8] = {};
        double peak = 0.0;
        for (int32_t k = 0; k < n; ++k) {
            v[k] = double(frame[k]) * g;
            peak = std::max(peak, std::fabs(v[k]));
        }
        double over = 20.0 * std::log10(peak) - 20.0 * std::log10(m_threshold.load());
        // Silence has a peak of 0, whose logarithm is minus infinity; the negated test turns that,
        // and NaN, into 0 dB over the threshold.
        if (!(over > 0.0)) over = 0.0;
        m_follower.Update(m_attack.load(), m_release.load());
        // A rising level uses the attack coefficient, a falling one the release coefficient.
        double coef = over > m_envelope ? m_follower.attackCoef : m_follower.releaseCoef;
        m_envelope = (m_envelope - over) * coef + over;
        if (m_bypass) continue;
        // With a threshold of 0.1, a peak of 1.0 is 20 dB over. At ratio 4 and a settled envelope
        // this gives 10^((5 - 20) / 20), about 0.178, leaving the signal 5 dB over the threshold.
        double reduction = std::pow(10.0, (m_envelope / m_ratio.load() - m_envelope) / 20.0);
        m_outGain.Step();
        for (int32_t k = 0; k < n; ++k)
            frame[k] = float(v[k] * reduction * m_outGain.current);
    }
}

void CompressorEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0:
        SetBypassParam(value);
        break;
    case 1:
        m_inGain.target = AudioEffect_Clamp(value, 0.0, kLargest);
        break;
    case 2:
        m_threshold.store(AudioEffect_Clamp(value, 0.001, 1.0));
        break;
    case 3:
        m_ratio.store(AudioEffect_Clamp(value, 1.0, kLargest));
        break;
    case 4:
        m_attack.store(AudioEffect_Clamp(value, 0.001, 0.1));
        break;
    case 5:
        m_release.store(AudioEffect_Clamp(value, 0.01, 1.0));
        break;
    case 6:
        m_outGain.target = AudioEffect_Clamp(value, 0.0, kLargest);
        break;
    default:
        break;
    }
}

// The caller's array must be long enough for the type, up to params[6] for the compressor. An
// unknown type gives an empty pointer.
std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* params,
                                                AudioDeviceFormat format) {
    switch (type) {
    case AUDIO_EFFECT_BITCRUSHER:
        return std::make_shared<BitcrusherEffect>(params);
    case AUDIO_EFFECT_DELAY:
        return std::make_shared<DelayEffect>(params, format);
    case AUDIO_EFFECT_GAIN:
        return std::make_shared<GainEffect>(params);
    case AUDIO_EFFECT_HPF2:
        return std::make_shared<HPF2Effect>(params, format);
    case AUDIO_EFFECT_LPF2:
        return std::make_shared<LPF2Effect>(params, format);
    case AUDIO_EFFECT_REVERB1:
        return std::make_shared<Reverb1Effect>(params);
    case AUDIO_EFFECT_TREMOLO:
        return std::make_shared<TremoloEffect>(params, format);
    case AUDIO_EFFECT_PEAKEQ:
        return std::make_shared<PeakEQEffect>(params, format);
    case AUDIO_EFFECT_HISHELF:
        return std::make_shared<HiShelfEffect>(params, format);
    case AUDIO_EFFECT_LOSHELF:
        return std::make_shared<LoShelfEffect>(params, format);
    case AUDIO_EFFECT_EQ:
        return std::make_shared<EQEffect>(params);
    case AUDIO_EFFECT_COMPRESSOR:
        return std::make_shared<CompressorEffect>(params, format);
    default:
        return {};
    }
}
