// The biquad filters and the eight-band EQ built from them.
#include "runner/audio/effects/audio_effects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Filters audio in place with second-order sections, and chains such effects into an equaliser.
// Parameter changes store a limited value and then recompute the normalised coefficients, which
// Process applies with a separate two-sample history for each channel. The equaliser owns no
// bands: it refers to them weakly and runs those that still exist one after another on the same
// samples.
constexpr double kTwoPi = 6.2831854820251465;

} // namespace

BiquadEffect::BiquadEffect(BiquadShape shape, const double* params, AudioDeviceFormat format)
    : m_shape(shape), m_rate(format.sampleRate) {
    SetBypassParam(params[0]);
    m_frequency = LimitFrequency(params[1]);
    m_q = AudioEffect_Clamp(params[2], 1.0, 100.0);
    bool eqShape = shape == BiquadShape::PeakEQ || shape == BiquadShape::HiShelf ||
                   shape == BiquadShape::LoShelf;
    // The other shapes do not read params[3], so their array may end after the third value.
    if (eqShape)
        m_gain = AudioEffect_Clamp(params[3], 0.000001, std::numeric_limits<double>::max());
    Recompute();
}

// At most 0.45 of the rate, then at least 10 Hz.
double BiquadEffect::LimitFrequency(double value) const {
    // NaN is tested first because std::min and std::max would pass it through here. At 48000 Hz,
    // 30000 is lowered to 21600, and 5 is raised to 10.
    double f = std::isnan(value) ? 10.0 : std::min(value, 0.45 * m_rate);
    return std::max(f, 10.0);
}

void BiquadEffect::Recompute() {
    double w0 = m_frequency * kTwoPi / double(m_rate);
    double c = std::cos(w0);
    double alpha = std::sin(w0) / (2.0 * m_q);
    // The gain is an amplitude factor, and the peak and shelf shapes reach A squared: a gain of 4
    // gives A = 2 and a boost of 4. The limit above zero matters because the peak shape divides by
    // A.
    double A = std::sqrt(m_gain);
    double sa = 2.0 * std::sqrt(A) * alpha;
    double b0, b1, b2, a0, a1, a2;
    switch (m_shape) {
    case BiquadShape::HighPass:
        b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c,
        a2 = 1 - alpha;
        break;
    case BiquadShape::LowPass:
        b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
        break;
    case BiquadShape::PeakEQ:
        b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * c,
        a2 = 1 - alpha / A;
        break;
    case BiquadShape::LoShelf:
        b0 = A * ((A + 1) - (A - 1) * c + sa);
        b1 = 2 * A * ((A - 1) - (A + 1) * c);
        b2 = A * ((A + 1) - (A - 1) * c - sa);
        a0 = (A + 1) + (A - 1) * c + sa;
        a1 = -2 * ((A - 1) + (A + 1) * c);
        a2 = (A + 1) + (A - 1) * c - sa;
        break;
    // Covers the high shelf; being the default, it also ensures that all six values are set on
    // every path.
    default:
        b0 = A * ((A + 1) + (A - 1) * c + sa);
        b1 = -2 * A * ((A - 1) + (A + 1) * c);
        b2 = A * ((A + 1) + (A - 1) * c - sa);
        a0 = (A + 1) - (A - 1) * c + sa;
        a1 = 2 * ((A - 1) - (A + 1) * c);
        a2 = (A + 1) - (A - 1) * c - sa;
        break;
    }
    // Dividing by a0 here spares Process a division per sample.
    m_b0 = b0 / a0;
    m_b1 = b1 / a0;
    m_b2 = b2 / a0;
    m_a1 = a1 / a0;
    m_a2 = a2 / a0;
}

void BiquadEffect::OnSampleRateChanged(AudioDeviceFormat format) {
    m_rate = format.sampleRate;
    // The coefficients depend on the ratio of frequency to rate, so a new rate needs new ones; the
    // sample history is kept.
    Recompute();
}

void BiquadEffect::Process(float* samples, int32_t channels, int32_t frames) {
    int32_t n = std::min(channels, 8);
    // Both paths must compute the same result, so a change to the formula or the history belongs
    // in both.
    if (n == 2) {
        ProcessStereo(samples, frames);
        return;
    }
    for (int32_t f = 0; f < frames; ++f) {
        float* frame = samples + int64_t(f) * n;
        for (int32_t k = 0; k < n; ++k) {
            float x = frame[k];
            float y =
                float(m_b0 * x + m_b1 * m_x1[k] + m_b2 * m_x2[k] - m_a1 * m_y1[k] - m_a2 * m_y2[k]);
            // The older value is moved before the newer one is overwritten; swapped, both would
            // hold the same sample.
            m_x2[k] = m_x1[k];
            m_x1[k] = x;
            m_y2[k] = m_y1[k];
            m_y1[k] = y;
            // Bypass only withholds the output. The history still advances, so the filter resumes
            // from the current signal when bypass ends.
            if (!m_bypass) frame[k] = y;
        }
    }
}

void BiquadEffect::ProcessStereo(float* samples, int32_t frames) {
    // The coefficients and the filter state stay in registers over the block.
    const double b0 = m_b0, b1 = m_b1, b2 = m_b2, a1 = m_a1, a2 = m_a2;
    // Read once, so a bypass change during the block is first heard in the next one.
    const bool bypass = m_bypass;
    float x1[2] = {m_x1[0], m_x1[1]}, x2[2] = {m_x2[0], m_x2[1]};
    float y1[2] = {m_y1[0], m_y1[1]}, y2[2] = {m_y2[0], m_y2[1]};
    for (int32_t f = 0; f < frames; ++f) {
        float* frame = samples + int64_t(f) * 2;
#pragma GCC unroll 2
        for (int32_t k = 0; k < 2; ++k) {
            float x = frame[k];
            float y = float(b0 * x + b1 * x1[k] + b2 * x2[k] - a1 * y1[k] - a2 * y2[k]);
            x2[k] = x1[k];
            x1[k] = x;
            y2[k] = y1[k];
            y1[k] = y;
            if (!bypass) frame[k] = y;
        }
    }
    // The next block continues from this history; without the copy back there would be a jump at
    // each block edge.
    for (int32_t k = 0; k < 2; ++k) {
        m_x1[k] = x1[k];
        m_x2[k] = x2[k];
        m_y1[k] = y1[k];
        m_y2[k] = y2[k];
    }
}

void BiquadEffect::SetParam(int32_t index, double value) {
    switch (index) {
    case 0:
        SetBypassParam(value);
        // Bypass returns early because it does not enter the coefficients.
        return;
    case 1:
        m_frequency = LimitFrequency(value);
        break;
    case 2:
        m_q = AudioEffect_Clamp(value, 1.0, 100.0);
        break;
    case 3:
        // Index 3 is ignored for the low-pass and high-pass shapes.
        if (m_shape != BiquadShape::PeakEQ && m_shape != BiquadShape::HiShelf &&
            m_shape != BiquadShape::LoShelf)
            return;
        m_gain = AudioEffect_Clamp(value, 0.000001, std::numeric_limits<double>::max());
        break;
    default:
        return;
    }
    Recompute();
}

EQEffect::EQEffect(const double* params) {
    SetBypassParam(params[0]);
}

void EQEffect::Process(float* samples, int32_t channels, int32_t frames) {
    int32_t n = std::min(channels, 8);
    m_dry.Resize(n, frames);
    size_t count = size_t(n) * size_t(frames);
    // The input is saved before the bands overwrite it in place.
    std::memcpy(m_dry.Data(), samples, count * sizeof(float));
    for (auto& weak : m_bands)
        if (std::shared_ptr<AudioEffect> band = weak.lock()) band->Process(samples, n, frames);
    // The bands run even under bypass so that their histories advance; the saved input is then put
    // back.
    if (m_bypass) std::memcpy(samples, m_dry.Data(), count * sizeof(float));
}

void EQEffect::SetParam(int32_t index, double value) {
    if (index == 0) SetBypassParam(value);
}

void EQEffect::SetBand(int32_t slot, const std::shared_ptr<AudioEffect>& band) {
    // The slot is not checked, so it must be a valid band index. Storing the band does not keep it
    // alive.
    m_bands[slot] = band;
}
