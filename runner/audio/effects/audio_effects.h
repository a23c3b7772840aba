// The DSP effects of the buses: bitcrusher, the five biquad filters, the eight-band EQ and the
// compressor, and the factory that builds an effect of a type from its parameters.
#pragma once

#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/effects/audio_effect.h"

#include <atomic>
#include <cstdint>
#include <memory>

// Declares the effects that buses run, each a subclass of AudioEffect that is built from an array
// of parameter values and later changed one index at a time through SetParam. Process gets one
// writable block with its channel and frame counts, and whatever must survive between blocks lives
// in members. AudioEffect_Create goes from a type number to an object. The numbers here also index
// the parameter tables, so the two orders must stay the same.
enum AudioEffectType : int32_t {
    AUDIO_EFFECT_BITCRUSHER = 0,
    AUDIO_EFFECT_DELAY = 1,
    AUDIO_EFFECT_GAIN = 2,
    AUDIO_EFFECT_HPF2 = 3,
    AUDIO_EFFECT_LPF2 = 4,
    AUDIO_EFFECT_REVERB1 = 5,
    AUDIO_EFFECT_TREMOLO = 6,
    AUDIO_EFFECT_PEAKEQ = 7,
    AUDIO_EFFECT_HISHELF = 8,
    AUDIO_EFFECT_LOSHELF = 9,
    AUDIO_EFFECT_EQ = 10,
    AUDIO_EFFECT_COMPRESSOR = 11,
};

// A linear glide over 720 frames.
struct ParamRamp {
    // Target and current start equal with nothing remaining, so a new ramp is at rest on its
    // initial value and does not glide up from 0.
    explicit ParamRamp(double initial = 0.0) : target(initial), current(initial) {}
    void SetTarget(double v);
    void Step();

    double target;
    double current;
    double step = 0.0;
    int32_t remaining = 0;
    // A fixed frame count, so the time varies with the rate: 720 frames last 15 ms at 48000.
    int32_t length = 720;
};

class BitcrusherEffect final : public AudioEffect {
  public:
    explicit BitcrusherEffect(const double* params);
    void OnSampleRateChanged(AudioDeviceFormat) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

  private:
    SmoothedValue m_gain;
    int32_t m_factor = 1;
    int32_t m_resolution = 16;
    ParamRamp m_mix;
    // Room for eight channels, while m_counter is a single count for the whole effect.
    double m_held[8] = {};
    int32_t m_counter = 0;
};

// The biquad shapes of the cookbook in their Q form.
enum class BiquadShape { HighPass, LowPass, PeakEQ, HiShelf, LoShelf };

class BiquadEffect : public AudioEffect {
  public:
    BiquadEffect(BiquadShape shape, const double* params, AudioDeviceFormat format);
    void OnSampleRateChanged(AudioDeviceFormat format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    double Frequency() const { return m_frequency; }

  private:
    void ProcessStereo(float* samples, int32_t frames);
    // The coefficients depend on shape, rate, frequency, q and gain, so a change to one of these
    // is heard only after this has run.
    void Recompute();
    // The tables allow up to 21600 Hz, but a digital filter is meaningful only below half the
    // sample rate, 16000 Hz on a 32000 Hz device, so a value within its row can still be too high.
    double LimitFrequency(double value) const;

    BiquadShape m_shape;
    int32_t m_rate;
    double m_frequency;
    double m_q;
    // The high-pass and low-pass tables have no gain row, so an array sized to them ends before a
    // gain and this default stands.
    double m_gain = 1.0;
    double m_b0 = 0, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    // Members, not locals, so the contents carry over from one block to the next; each array has
    // eight slots.
    float m_x1[8] = {}, m_x2[8] = {}, m_y1[8] = {}, m_y2[8] = {};
};

struct HPF2Effect final : BiquadEffect {
    HPF2Effect(const double* p, AudioDeviceFormat f) : BiquadEffect(BiquadShape::HighPass, p, f) {}
};
struct LPF2Effect final : BiquadEffect {
    LPF2Effect(const double* p, AudioDeviceFormat f) : BiquadEffect(BiquadShape::LowPass, p, f) {}
};
struct PeakEQEffect final : BiquadEffect {
    PeakEQEffect(const double* p, AudioDeviceFormat f) : BiquadEffect(BiquadShape::PeakEQ, p, f) {}
};
struct HiShelfEffect final : BiquadEffect {
    HiShelfEffect(const double* p, AudioDeviceFormat f)
        : BiquadEffect(BiquadShape::HiShelf, p, f) {}
};
struct LoShelfEffect final : BiquadEffect {
    LoShelfEffect(const double* p, AudioDeviceFormat f)
        : BiquadEffect(BiquadShape::LoShelf, p, f) {}
};

// Eight bands, each an effect of its own held weakly, over a copy of the dry signal.
class EQEffect final : public AudioEffect {
  public:
    explicit EQEffect(const double* params);
    void OnSampleRateChanged(AudioDeviceFormat) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;
    void SetBand(int32_t slot, const std::shared_ptr<AudioEffect>& band);

  private:
    // Weak, so the EQ does not keep a band alive: someone else must own it, and a slot has to be
    // locked and tested before each use.
    std::weak_ptr<AudioEffect> m_bands[8];
    AudioBuffer m_dry;
};

// Keeps each coefficient beside the rate and time it came from, which lets Update see that a time
// is unchanged and skip the recompute.
struct EnvelopeFollower {
    double attackCoef = 0.0;
    int32_t attackRate = 0;
    double releaseCoef = 0.0;
    int32_t releaseRate = 0;
    double attackTime = 0.0;
    double releaseTime = 0.0;

    void Setup(int32_t rate, double attack, double release);
    // Takes the times, recomputing a coefficient whose time changed.
    void Update(double attack, double release);
};

class CompressorEffect final : public AudioEffect {
  public:
    CompressorEffect(const double* params, AudioDeviceFormat format);
    void OnSampleRateChanged(AudioDeviceFormat) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    double Envelope() const { return m_envelope; }
    double Attack() const { return m_attack.load(); }

  private:
    SmoothedValue m_inGain;
    // Atomic, so one thread may store while another reads. The four are independent: a reader can
    // see a new threshold together with the old ratio.
    std::atomic<double> m_threshold;
    std::atomic<double> m_ratio;
    std::atomic<double> m_attack;
    std::atomic<double> m_release;
    SmoothedValue m_outGain;
    double m_envelope = 0.0;
    EnvelopeFollower m_follower;
};

// An effect of the type built from one value per parameter row; empty for an unknown type.
std::shared_ptr<AudioEffect> AudioEffect_Create(int32_t type, const double* params,
                                                AudioDeviceFormat format);
