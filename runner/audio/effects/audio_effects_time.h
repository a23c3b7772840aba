// The effects with memory over time: a feedback delay, a comb-and-all-pass reverb and a tremolo
// driven by a table oscillator per channel.
#pragma once

#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/effects/audio_effects.h"

#include <cstdint>
#include <vector>

// Recorded frames of every channel, with a write position per channel.
class DelayLine final : public AudioBuffer {
  public:
    // m_positions is a plain pointer that nothing frees by itself, so its release falls to this
    // destructor.
    ~DelayLine() override;
    // Growing may replace the position array, so a pointer taken from Positions() must be fetched
    // again after a resize.
    void Resize(int32_t channels, int32_t frames) override;
    int32_t* Positions() { return m_positions; }

  private:
    int32_t* m_positions = nullptr;
    int32_t m_positionCapacity = 0;
};

class DelayEffect final : public AudioEffect {
  public:
    DelayEffect(const double* params, AudioDeviceFormat format);
    // A delay counted in frames depends on the rate: 0.2 seconds are 9600 frames at 48000 but 8820
    // at 44100.
    void OnSampleRateChanged(AudioDeviceFormat format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

  private:
    // The block with every parameter settled, in runs; false when that does not apply.
    bool ProcessSettled(float* samples, int32_t channels, int32_t frames);

    // ProcessSettled applies only while none of these three ramps is gliding, as a moving value
    // has to be stepped frame by frame.
    ParamRamp m_time;
    ParamRamp m_feedback;
    ParamRamp m_mix;
    DelayLine m_line;
    int32_t m_rate = 0;
};

struct CombFilter {
    double damp1 = 0.0;
    double damp2 = 0.0;
    double feedback = 0.0;
    // Filter state inside the feedback path; it has to persist between samples and blocks, as
    // buffer and index do.
    double filterStore = 0.0;
    std::vector<float> buffer;
    int32_t index = 0;
};

struct AllPassFilter {
    double feedback = 0.5;
    std::vector<float> buffer;
    int32_t index = 0;
};

class Reverb1Effect final : public AudioEffect {
  public:
    explicit Reverb1Effect(const double* params);
    void OnSampleRateChanged(AudioDeviceFormat) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    // Reads the first comb on behalf of them all, which holds only while SetSize gives every comb
    // the same feedback.
    double CombFeedback() const { return m_combs[0].feedback; }

  private:
    void SetSize(double size);
    void SetDamp(double damp);

    double m_roomSize = 0.0;
    double m_damp = 0.0;
    ParamRamp m_mix;
    // Shared among eight channels, 64 combs and 32 all-passes make 8 combs and 4 all-passes each,
    // the layout of the well-known Freeverb.
    CombFilter m_combs[64];
    AllPassFilter m_allPasses[32];
};

// A table-driven oscillator of five shapes.
class LFO {
  public:
    LFO();
    double Next();
    void SetFrequency(double frequency);
    void SetRate(int32_t rate);
    void SetPhase(double phase, bool withOffset);
    void SetOffset(double offset);
    void SetShape(int32_t shape);

    double Phase() const { return m_phase; }
    double Frequency() const { return m_frequency; }
    int32_t Shape() const { return m_shape; }

  private:
    int32_t m_rate = 48000;
    int32_t m_shape = 0;
    double m_frequency = 1.0;
    double m_phase = 0.0;
    // Follows from frequency and rate, so a change of either must refresh it; at 0 the phase
    // stands still.
    double m_increment = 0.0;
    double m_offset = 0.0;
};

class TremoloEffect final : public AudioEffect {
  public:
    TremoloEffect(const double* params, AudioDeviceFormat format);
    void OnSampleRateChanged(AudioDeviceFormat format) override;
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    // The index is not checked; valid channels are 0 to 7.
    const LFO& Oscillator(int32_t channel) const { return m_oscillators[channel]; }

  private:
    void SetOffset(double offset);

    SmoothedValue m_intensity;
    LFO m_oscillators[8];
};
