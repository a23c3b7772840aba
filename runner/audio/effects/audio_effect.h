// The engine side of an audio effect: the interface every DSP effect implements, the
// per-frame smoothing helper, and the gain effect that every bus owns.
#pragma once

#include <cstdint>

struct AudioDeviceFormat {
    int32_t sampleRate = 0;
    int32_t channels = 0;
};

class DeviceDependent {
  public:
    virtual void OnSampleRateChanged(AudioDeviceFormat format) = 0;

  protected:
    ~DeviceDependent() = default;
};

class AudioEffect : public DeviceDependent {
  public:
    AudioEffect();
    virtual ~AudioEffect() = default;
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Works in place on interleaved frames.
    virtual void Process(float* samples, int32_t channels, int32_t frames) = 0;
    virtual void SetParam(int32_t index, double value) = 0;

    int32_t GetId() const { return m_id; }
    bool GetBypass() const { return m_bypass; }
    // Parameter 0 of every effect: limited to [0, 1] (NaN is 0), bypass when not 0.
    void SetBypassParam(double value);

  private:
    int32_t m_id;

  protected:
    bool m_bypass = false;
};

// A value that glides towards its target once per frame.
struct SmoothedValue {
    static constexpr double kC = 0.9741597840043463;
    double target = 0.0;
    double oneMinusC = 1.0 - kC;
    double c = kC;
    double current = 0.0;

    void Step() { current = oneMinusC * target + c * current; }
    void Jump(double v) { target = current = v; }
};

// [lo, hi] with NaN at the minimum.
double AudioEffect_Clamp(double value, double lo, double hi);

class GainEffect final : public AudioEffect {
  public:
    // Gain 1, as every bus starts.
    GainEffect();
    // From bypass and gain parameters.
    GainEffect(const double* params);

    void OnSampleRateChanged(AudioDeviceFormat) override {}
    void Process(float* samples, int32_t channels, int32_t frames) override;
    void SetParam(int32_t index, double value) override;

    double Target() const { return m_gain.target; }
    // Sets target and current, so the change is heard at once.
    void SetGain(double gain);

  private:
    SmoothedValue m_gain;
};
