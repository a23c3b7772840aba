// Bus effects on impulses, constants and sines, against properties of their formulas: the
// filters' gains at DC and at their cutoff or centre, the bitcrusher's steps, the compressor's
// settled reduction and its release; and effects held by the bus manager and bus slots.
#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/effects/audio_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Feeds short generated signals through each bus effect and compares the output with values worked
// out from the effect's formula. Effects are built from an array of doubles whose first entry is
// the bypass switch, and Process then changes interleaved samples in place. They carry state from
// one block to the next, so a measurement that must start clean takes a new effect. The last tests
// cover ownership: the manager's table and the bus slots share effects, while an equaliser does
// not keep its bands alive. Exact comparisons stand where the result must match to the bit, and
// tolerances where rounding or settling remains.
constexpr AudioDeviceFormat kFormat{48000, 1};
constexpr double kPi = 3.14159265358979;

// The sine starts at phase 0 with amplitude 1, at the rate of kFormat.
std::vector<float> Sine(double hz, int frames) {
    std::vector<float> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[size_t(i)] = float(std::sin(2 * kPi * hz * i / 48000.0));
    return v;
}

// The steady amplitude of a mono sine through the effect.
double Amplitude(AudioEffect& effect, double hz) {
    // One second is processed and only the last 8000 frames are measured, after the filter's
    // start-up has died away. Even at 20 Hz, 2400 frames a cycle, that span holds more than three
    // cycles and so includes a peak.
    std::vector<float> v = Sine(hz, 48000);
    effect.Process(v.data(), 1, 48000);
    float peak = 0;
    for (size_t i = 40000; i < v.size(); ++i)
        peak = std::max(peak, std::fabs(v[i]));
    return peak;
}

TEST(Effects, ASettledGainScalesEverySampleInDoublePrecision) {
    double params[] = {0, 0.3};
    GainEffect gain(params);
    // Seven frames of three channels: no multiple of four samples.
    std::vector<float> v(21);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = float(i) * 0.37f - 3.1f;
    std::vector<float> before = v;
    gain.Process(v.data(), 3, 7);
    // The product must be formed in double and rounded once. A gain first rounded to float could
    // differ in the last bit, which this exact comparison would show.
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(v[i], float(double(before[i]) * 0.3)) << i;
}

TEST(Effects, BypassedGainLeavesSamplesAlone) {
    double params[] = {1, 0.25};
    GainEffect gain(params);
    std::vector<float> v = {0.1f, -0.7f, 0.33333334f};
    std::vector<float> before = v;
    gain.Process(v.data(), 1, 3);
    EXPECT_EQ(v, before);
    // The new gain applies in full from the first frame after bypass ends: -0.7 becomes -0.175.
    gain.SetParam(0, 0);
    gain.Process(v.data(), 3, 1);
    EXPECT_FLOAT_EQ(v[1], -0.7f * 0.25f);
    // Bypass parameters are limited to [0, 1]; NaN is 0.
    gain.SetParam(0, std::nan(""));
    EXPECT_FALSE(gain.GetBypass());
    gain.SetParam(0, -3);
    EXPECT_FALSE(gain.GetBypass());
    // After limiting, anything other than 0 counts as bypassed, so 0.2 switches it on.
    gain.SetParam(0, 0.2);
    EXPECT_TRUE(gain.GetBypass());
}

TEST(Effects, BitcrusherQuantisesHoldsAndMixes) {
    // The last three values are the frames each capture is held, the resolution in bits and the
    // mix.
    double params[] = {0, 1, 1, 2, 1};
    BitcrusherEffect crush(params);
    std::vector<float> v = {0.4f, 0.6f, -0.3f, -0.8f, 1.7f};
    crush.Process(v.data(), 1, 5);
    // At 2 bits, positive samples are rounded in steps of 1 and negative ones in steps of 1/2: 0.4
    // gives 0, while -0.3 x 2 = -0.6 rounds to -1 and gives -0.5. 1.7 is limited to 1.
    EXPECT_EQ(v, (std::vector<float>{0.0f, 1.0f, -0.5f, -1.0f, 1.0f}));

    double held[] = {0, 1, 4, 16, 1};
    BitcrusherEffect hold(held);
    std::vector<float> ramp(10);
    for (int i = 0; i < 10; ++i)
        ramp[size_t(i)] = float(i) / 100.0f;
    hold.Process(ramp.data(), 1, 10);
    // Captured on frames 0, 4 and 8, each rounded to 15 bits.
    for (int i = 0; i < 10; ++i) {
        // The integer division finds the frame of the last capture: for i = 7, 7 / 4 * 4 = 4, so
        // 0.04 is expected. The value passes through float because the input did.
        double captured = double(float(i / 4 * 4) / 100.0f);
        EXPECT_NEAR(ramp[size_t(i)], std::round(captured * 32767) / 32767, 1e-7) << i;
    }

    // With mix 0 the held signal has no share, and the input must come back to the bit.
    double dry[] = {0, 1, 1, 2, 0};
    BitcrusherEffect none(dry);
    std::vector<float> same = {0.4f, -0.9f};
    none.Process(same.data(), 1, 2);
    EXPECT_EQ(same, (std::vector<float>{0.4f, -0.9f}));
}

TEST(Effects, BitcrusherMixRampsLinearlyOver720Frames) {
    double params[] = {0, 1, 1, 2, 0.8};
    BitcrusherEffect crush(params);
    // The constructor starts settled at 0.8; only this later change starts a ramp.
    crush.SetParam(4, 0.0);
    // 0.3 is held as 0, so the output is (1 - mix) x 0.3.
    std::vector<float> v(800, 0.3f);
    crush.Process(v.data(), 1, 800);
    // Frame 359 is the 360th of 720, halfway, so the mix is down from 0.8 to 0.4 and the output is
    // 0.3 x 0.6 = 0.18. From frame 720 the ramp is over and the match is exact.
    EXPECT_NEAR(v[359], 0.3 * (1 - 0.4), 1e-6);
    EXPECT_NEAR(v[719], 0.3f, 1e-6);
    EXPECT_EQ(v[720], 0.3f);
}

TEST(Effects, FilterFrequenciesAreLimitedByTheRate) {
    // At 48000 Hz the upper limit is 21600, or 0.45 of the rate; the lower limit is 10 Hz.
    double high[] = {0, 30000, 1};
    double low[] = {0, 5, 1};
    EXPECT_EQ(LPF2Effect(high, kFormat).Frequency(), 21600.0);
    EXPECT_EQ(LPF2Effect(low, kFormat).Frequency(), 10.0);
}

TEST(Effects, FiltersHaveTheirCookbookGains) {
    // Low and high pass: unity where they pass, Q at the cutoff.
    double lowPass[] = {0, 1000, 2};
    LPF2Effect lpf(lowPass, kFormat);
    EXPECT_NEAR(Amplitude(lpf, 1000), 2.0, 0.01);
    // A second filter with the same settings, because the first still carries the state of the
    // 1000 Hz sine.
    LPF2Effect lpf2(lowPass, kFormat);
    EXPECT_NEAR(Amplitude(lpf2, 20), 1.0, 0.01);
    // Q is 1 here, so the gain expected at the cutoff is also 1.
    double highPass[] = {0, 1000, 1};
    HPF2Effect hpf(highPass, kFormat);
    EXPECT_NEAR(Amplitude(hpf, 1000), 1.0, 0.01);
    HPF2Effect hpf2(highPass, kFormat);
    EXPECT_NEAR(Amplitude(hpf2, 15000), 1.0, 0.01);
    // Peak EQ: the gain at its centre, unity far from it.
    double peak[] = {0, 2000, 2, 4};
    PeakEQEffect eq(peak, kFormat);
    EXPECT_NEAR(Amplitude(eq, 2000), 4.0, 0.04);
    PeakEQEffect eq2(peak, kFormat);
    EXPECT_NEAR(Amplitude(eq2, 30), 1.0, 0.01);
    // Shelves: the gain on their side of the corner, unity on the other.
    double shelf[] = {0, 1000, 1, 0.25};
    LoShelfEffect lo(shelf, kFormat);
    EXPECT_NEAR(Amplitude(lo, 20), 0.25, 0.01);
    LoShelfEffect lo2(shelf, kFormat);
    EXPECT_NEAR(Amplitude(lo2, 18000), 1.0, 0.01);
    HiShelfEffect hi(shelf, kFormat);
    EXPECT_NEAR(Amplitude(hi, 18000), 0.25, 0.01);
}

TEST(Effects, PeakEQOfGainOnePassesTheSignal) {
    // At gain 1 the two halves of the filter's formula are equal and cancel. The tolerance covers
    // the rounding of the recursion.
    double params[] = {0, 1000, 3, 1};
    PeakEQEffect eq(params, kFormat);
    std::vector<float> v = Sine(440, 2000), in = v;
    eq.Process(v.data(), 1, 2000);
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_NEAR(v[i], in[i], 1e-6) << i;
}

TEST(Effects, BypassedFilterKeepsItsStateRunning) {
    double params[] = {1, 500, 1};
    LPF2Effect a(params, kFormat);
    double on[] = {0, 500, 1};
    LPF2Effect b(on, kFormat);
    std::vector<float> first = Sine(3000, 100), copy = first;
    a.Process(first.data(), 1, 100);
    // This must come before the next call, which filters copy in place; until then copy is still
    // the untouched input.
    EXPECT_EQ(first, copy);
    b.Process(copy.data(), 1, 100);
    a.SetParam(0, 0);
    std::vector<float> x = Sine(200, 50), y = x;
    a.Process(x.data(), 1, 50);
    b.Process(y.data(), 1, 50);
    // Both filters have seen the same 100 frames, one of them bypassed. Equal output from here on
    // shows that bypass replaces only the output and not the running state.
    EXPECT_EQ(x, y);
}

TEST(Effects, AStereoFilterRunsEachChannelAsAMonoFilterWould) {
    double params[] = {0, 700, 2};
    LPF2Effect stereo(params, {48000, 2});
    LPF2Effect left(params, kFormat), right(params, kFormat);
    // The two channels carry different frequencies, so state shared between them would change both
    // results.
    std::vector<float> l = Sine(300, 500), r = Sine(5000, 500), both;
    for (size_t i = 0; i < l.size(); ++i)
        both.insert(both.end(), {l[i], r[i]});
    // In two blocks, so the state carries over from one to the next.
    stereo.Process(both.data(), 2, 200);
    // 200 frames of two channels are 400 samples, so the second block starts there and its 300
    // frames complete the 500.
    stereo.Process(both.data() + 400, 2, 300);
    left.Process(l.data(), 1, 500);
    right.Process(r.data(), 1, 500);
    for (size_t i = 0; i < l.size(); ++i) {
        ASSERT_EQ(both[2 * i], l[i]) << i;
        ASSERT_EQ(both[2 * i + 1], r[i]) << i;
    }
}

TEST(Effects, EqualiserRunsItsBandsAndRestoresTheDrySignalWhenBypassed) {
    double eqParams[] = {0};
    EQEffect eq(eqParams);
    double bandParams[] = {0, 1000, 1, 0.5};
    // The equaliser does not own its bands, so this pointer must live as long as the band is meant
    // to run.
    auto band = std::make_shared<PeakEQEffect>(bandParams, kFormat);
    eq.SetBand(2, band);
    std::vector<float> v = Sine(1000, 48000);
    eq.Process(v.data(), 1, 48000);
    EXPECT_NEAR(*std::max_element(v.begin() + 40000, v.end()), 0.5, 0.01);
    eq.SetParam(0, 1);
    std::vector<float> dry = Sine(1000, 100), copy = dry;
    eq.Process(dry.data(), 1, 100);
    EXPECT_EQ(dry, copy);
    // A band that no longer exists is skipped.
    eq.SetParam(0, 0);
    band.reset();
    eq.Process(dry.data(), 1, 100);
    EXPECT_EQ(dry, copy);
}

TEST(Effects, CompressorSettlesAtItsRatioAndReleasesOnSilence) {
    // in gain 1, threshold 0.125, ratio 4, attack 0.001, release 0.25, out gain 1.
    double params[] = {0, 1, 0.125, 4, 0.001, 0.25, 1};
    CompressorEffect comp(params, kFormat);
    std::vector<float> loud(48000, 1.0f);
    comp.Process(loud.data(), 1, 48000);
    // A level of 1 is 0 dB and the threshold 0.125 is about -18.06 dB, so the signal lies 18.06 dB
    // over it.
    double over = -20 * std::log10(0.125);
    EXPECT_NEAR(over, 18.06, 0.01);
    EXPECT_NEAR(comp.Envelope(), over, 1e-6);
    // Ratio 4 keeps a quarter of the excess and removes 0.75 x 18.06 = 13.55 dB, a gain of about
    // 0.21.
    EXPECT_NEAR(loud.back(), std::pow(10.0, -over * 0.75 / 20), 1e-6);
    std::vector<float> quiet(1000, 0.0f);
    comp.Process(quiet.data(), 1, 1000);
    // The envelope shrinks by this factor each frame. With 48000 x 0.25 = 12000 frames as the time
    // constant, 1000 silent frames leave exp(-1/12), about 0.92 of it: 16.62 dB.
    double coef = std::exp(-1.0 / (48000 * 0.25));
    EXPECT_NEAR(comp.Envelope(), over * std::pow(coef, 1000), 1e-6);

    // An attack of 0.2 is limited to 0.1, and ratio 1 removes nothing, so the signal comes back
    // exactly.
    double limits[] = {0, 1, 0.125, 1, 0.2, 0.25, 1};
    CompressorEffect even(limits, kFormat);
    EXPECT_EQ(even.Attack(), 0.1);
    std::vector<float> v(1000, 0.9f);
    even.Process(v.data(), 1, 1000);
    EXPECT_EQ(v.back(), 0.9f);
}

TEST(Effects, FactoryAndTheManagersTable) {
    AudioBusManager buses;
    double gain[] = {0, 0.5};
    int32_t id = buses.CreateEffect(AUDIO_EFFECT_GAIN, gain);
    std::shared_ptr<AudioEffect> effect = buses.FindEffect(id);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetId(), id);
    double none[8] = {};
    EXPECT_EQ(AudioEffect_Create(12, none, kFormat), nullptr);
    EXPECT_EQ(AudioEffect_Create(-1, none, kFormat), nullptr);

    // A slot keeps its effect alive after the table lets it go.
    MixBus* main = buses.MainBus();
    main->SetSlotEffect(0, effect);
    std::weak_ptr<AudioEffect> watch = effect;
    // The test gives up its own reference first; once the table has let go too, the slot is the
    // only owner and the weak pointer can tell.
    effect.reset();
    buses.RemoveEffect(id);
    // Removing an id that is already gone does nothing.
    buses.RemoveEffect(id);
    EXPECT_EQ(buses.FindEffect(id), nullptr);
    EXPECT_FALSE(watch.expired());
    main->SetSlotEffect(0, nullptr);
    EXPECT_TRUE(watch.expired());

    EXPECT_EQ(main->GetSlotEffect(8), nullptr);
    EXPECT_EQ(main->GetSlotEffect(-1), nullptr);
    // Gain has a lower limit of 0 but no upper limit, as the 1e300 below shows.
    main->SetGain(-2.0);
    EXPECT_EQ(main->GetGain(), 0.0);
    main->SetGain(1e300);
    EXPECT_EQ(main->GetGain(), 1e300);
}

TEST(Effects, TheMainBusRunsItsSlotsBeforeItsGain) {
    AudioBusManager buses;
    double crushParams[] = {0, 1, 1, 2, 1};
    buses.MainBus()->SetSlotEffect(3, std::make_shared<BitcrusherEffect>(crushParams));
    buses.MainBus()->SetGain(0.5);
    buses.PrepareBuffers(1, 1, 2);
    buses.MainBus()->Buffer().Set(0, 0, 0.6f);
    buses.MainBus()->Buffer().Set(0, 1, -0.3f);
    std::vector<float> out = {0.25f, 0.0f};
    // 0.6 is crushed to 1 and halved to 0.5, then added to the 0.25 already in the output; -0.3
    // gives -0.5, then -0.25. With the gain first, both samples would be crushed to 0.
    buses.ProcessBuses(out.data(), 1, 2);
    EXPECT_FLOAT_EQ(out[0], 0.25f + 0.5f);
    EXPECT_FLOAT_EQ(out[1], -0.25f);
    // A buffer shrinks without losing its block and reads 0 outside its shape.
    AudioBuffer& b = buses.MainBus()->Buffer();
    // A request for no channels and no frames still leaves one of each.
    b.Resize(0, 0);
    EXPECT_EQ(b.Channels(), 1);
    EXPECT_EQ(b.Frames(), 1);
    EXPECT_EQ(b.Get(0, 0), 0.0f);
    EXPECT_EQ(b.Get(1, 0), 0.0f);
}

} // namespace
