// Delay, reverb and tremolo from the effect factory, on impulses and constant signals whose
// outputs follow from the effects' formulas by hand: delay lengths and bypass, the reverb's
// first echoes and tunings, and the tremolo's shapes, offsets and clamps.
#include "runner/audio/effects/audio_effects.h"
#include "runner/audio/effects/audio_effects_time.h"
#include "runner/audio/mixer/vval_mix_wide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <vector>

namespace {

constexpr AudioDeviceFormat kStereo48k{48000, 2};

std::shared_ptr<AudioEffect> Make(int32_t type, std::vector<double> params,
                                  AudioDeviceFormat format = kStereo48k) {
    std::shared_ptr<AudioEffect> effect = AudioEffect_Create(type, params.data(), format);
    EXPECT_NE(effect, nullptr);
    return effect;
}

TEST(DelayEffect, TimeZeroDelaysEachChannelByOneFrame) {
    auto delay = Make(AUDIO_EFFECT_DELAY, {0, 0.0, 0.0, 1.0});
    std::vector<float> frames = {1, -2, 3, -4, 5, -6, 0, 0};
    delay->Process(frames.data(), 2, 4);
    EXPECT_EQ(frames, (std::vector<float>{0, 0, 1, -2, 3, -4, 5, -6}));
}

TEST(DelayEffect, TheLongestTimeReadsTheOldestFrameOfItsLine) {
    auto delay = Make(AUDIO_EFFECT_DELAY, {0, 5.0, 0.0, 1.0}, {48000, 1});
    std::vector<float> samples(240003, 0.0f);
    samples[0] = 1.0f;
    delay->Process(samples.data(), 1, int32_t(samples.size()));
    // The line holds 5 x 48000 + 1 frames; the impulse comes back once it has gone round.
    for (size_t n = 0; n < samples.size(); ++n)
        ASSERT_EQ(samples[n], n == 240001 ? 1.0f : 0.0f) << n;
}

TEST(DelayEffect, ABypassedDelayPassesItsInputAndKeepsRecording) {
    auto delay = Make(AUDIO_EFFECT_DELAY, {1, 0.25, 0.0, 1.0}, {48000, 1});
    std::vector<float> first(100, 0.0f);
    first[0] = 0.5f;
    delay->Process(first.data(), 1, 100);
    EXPECT_EQ(first[0], 0.5f);
    delay->SetParam(0, 0.0);
    std::vector<float> rest(12000, 0.0f);
    delay->Process(rest.data(), 1, 12000);
    // 0.25 s at 48000 Hz is 12000 frames, plus the frame every delay adds.
    for (size_t n = 0; n < rest.size(); ++n)
        ASSERT_EQ(rest[n], 100 + n == 12001 ? 0.5f : 0.0f) << n;
}

TEST(DelayEffect, ShortBlocksGiveTheSamplesOfOneLongBlock) {
    // A delay longer than a block reads nothing the block writes; a block shorter than the
    // delay is taken whole, a longer one frame by frame, and both give the same samples.
    std::vector<float> input(2 * 5000);
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = float((n * 7919) % 2001) / 1000.0f - 1.0f;
    auto whole = Make(AUDIO_EFFECT_DELAY, {0, 0.0123456, 0.6, 0.4});
    auto pieces = Make(AUDIO_EFFECT_DELAY, {0, 0.0123456, 0.6, 0.4});
    std::vector<float> once = input, inPieces = input;
    whole->Process(once.data(), 2, 5000);
    for (int32_t first = 0; first < 5000; first += 250)
        pieces->Process(inPieces.data() + 2 * first, 2, 250);
    for (size_t n = 0; n < once.size(); ++n)
        ASSERT_EQ(std::bit_cast<uint32_t>(inPieces[n]), std::bit_cast<uint32_t>(once[n])) << n;
}

TEST(Reverb1Effect, TheWideCombsGiveThePlainCombsSamples) {
    const VVAL_MixWidth widthAtStart = VVAL_MixGetWidth();
    if (VVAL_MixSetWidth(VVAL_MIX_AVX2) != VVAL_MIX_AVX2)
        GTEST_SKIP() << "the processor has no wide loops";
    // Long enough for every comb to wrap, in blocks that are no multiple of a comb's length.
    std::vector<float> input(2 * 6000);
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = float((n * 7919) % 2001) / 1000.0f - 1.0f;
    auto run = [&](bool wide) {
        VVAL_MixSetWidth(wide ? VVAL_MIX_AVX2 : VVAL_MIX_PLAIN);
        auto reverb = Make(AUDIO_EFFECT_REVERB1, {0, 0.8, 0.3, 0.5});
        std::vector<float> out = input;
        for (int32_t first = 0; first < 6000; first += 700)
            reverb->Process(out.data() + 2 * first, 2, std::min(700, 6000 - first));
        return out;
    };
    std::vector<float> wide = run(true), plain = run(false);
    VVAL_MixSetWidth(widthAtStart);
    for (size_t n = 0; n < wide.size(); ++n)
        ASSERT_EQ(std::bit_cast<uint32_t>(wide[n]), std::bit_cast<uint32_t>(plain[n])) << n;
}

// The reverb frame by frame: per channel eight damped combs fed the scaled input, summed in
// order, through four all-passes, blended with the dry sample by the ramped mix.
class ReverbModel {
  public:
    ReverbModel(int32_t channels, double size, double damp, double mix)
        : m_channels(channels), m_mix(mix), m_mixTarget(mix) {
        m_feedback = std::clamp(size, 0.0, 1.0) * double(0.28f) + double(0.7f);
        m_damp1 = std::clamp(damp, 0.0, 1.0) * double(0.4f);
        m_damp2 = 1.0 - m_damp1;
        const int32_t combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        const int32_t passes[4] = {556, 441, 341, 225};
        for (int32_t j = 0; j < std::min(channels, 8); ++j) {
            for (int32_t k = 0; k < 8; ++k)
                m_lines.push_back(Line(combs[k] + (j % 2) * 23));
            for (int32_t k = 0; k < 4; ++k)
                m_lines.push_back(Line(passes[k] + (j % 2) * 23));
        }
    }

    void SetMix(double mix) {
        m_mixTarget = mix;
        m_mixLeft = 720;
        m_mixStep = (mix - m_mix) / 720.0;
    }

    void Process(float* samples, int32_t frames) {
        for (int32_t f = 0; f < frames; ++f) {
            if (m_mixLeft > 0) {
                --m_mixLeft;
                m_mix += m_mixStep;
            } else {
                m_mix = m_mixTarget;
            }
            for (int32_t j = 0; j < std::min(m_channels, 8); ++j) {
                float& sample = samples[int64_t(f) * m_channels + j];
                Line* lines = &m_lines[size_t(12 * j)];
                float in = float(sample * double(0.015f));
                float v = 0.0f;
                for (int32_t k = 0; k < 8; ++k) {
                    float out = lines[k].Read();
                    lines[k].store = out * m_damp2 + lines[k].store * m_damp1;
                    lines[k].Write(float(lines[k].store * m_feedback + double(in)));
                    v += out;
                }
                for (int32_t k = 8; k < 12; ++k) {
                    float x = lines[k].Read();
                    lines[k].Write(float(x * 0.5 + v));
                    v = x - v;
                }
                sample = float(double(float(sample * (1.0 - m_mix))) + v * m_mix);
            }
        }
    }

  private:
    struct Line {
        explicit Line(int32_t length) : samples(size_t(length), 0.0f) {}
        float Read() const { return samples[at]; }
        void Write(float value) {
            samples[at] = value;
            at = (at + 1) % samples.size();
        }
        std::vector<float> samples;
        size_t at = 0;
        double store = 0.0;
    };

    int32_t m_channels;
    double m_feedback, m_damp1, m_damp2;
    double m_mix, m_mixTarget, m_mixStep = 0.0;
    int32_t m_mixLeft = 0;
    std::vector<Line> m_lines;
};

TEST(Reverb1Effect, GivesTheFrameByFrameSamplesAtEveryWidth) {
    // Long enough for every comb and all-pass to wrap, in blocks of uneven lengths, the mix
    // ramping to a new value part of the way through; mono, stereo and three channels.
    const VVAL_MixWidth widthAtStart = VVAL_MixGetWidth();
    const VVAL_MixWidth widest = VVAL_MixSetWidth(VVAL_MIX_AVX512);
    for (int32_t channels : {1, 2, 3}) {
        std::vector<float> input(size_t(channels) * 6000);
        for (size_t n = 0; n < input.size(); ++n)
            input[n] = float((n * 7919) % 2001) / 1000.0f - 1.0f;
        ReverbModel model(channels, 0.8, 0.3, 0.5);
        std::vector<float> expected = input;
        model.Process(expected.data(), 2500);
        model.SetMix(0.9);
        model.Process(expected.data() + 2500 * channels, 3500);
        for (int32_t w = VVAL_MIX_PLAIN; w <= widest; ++w) {
            VVAL_MixSetWidth(VVAL_MixWidth(w));
            auto reverb = Make(AUDIO_EFFECT_REVERB1, {0, 0.8, 0.3, 0.5}, {48000, channels});
            std::vector<float> out = input;
            int32_t first = 0;
            for (int32_t frames : {700, 1, 333, 1466, 1024, 255, 257, 1964}) {
                if (first == 2500) reverb->SetParam(3, 0.9);
                reverb->Process(out.data() + first * channels, channels, frames);
                first += frames;
            }
            ASSERT_EQ(first, 6000);
            for (size_t n = 0; n < out.size(); ++n)
                ASSERT_EQ(std::bit_cast<uint32_t>(out[n]), std::bit_cast<uint32_t>(expected[n]))
                    << channels << " channels, width " << w << ", sample " << n;
        }
    }
    VVAL_MixSetWidth(widthAtStart);
}

TEST(Reverb1Effect, SizeSetsTheCombFeedback) {
    struct Row {
        double size, feedback;
    };
    for (const Row& row : {Row{1.0, 0.9799999892711639}, Row{0.0, 0.699999988079071},
                           Row{7.0, 0.9799999892711639}, Row{-1.0, 0.699999988079071}}) {
        auto reverb = std::static_pointer_cast<Reverb1Effect>(
            Make(AUDIO_EFFECT_REVERB1, {0, row.size, 0.5, 0.5}));
        EXPECT_DOUBLE_EQ(reverb->CombFeedback(), row.feedback) << row.size;
    }
}

TEST(Reverb1Effect, TheFirstEchoesOfEachChannelComeAfterItsCombLengths) {
    auto reverb = Make(AUDIO_EFFECT_REVERB1, {0, 0.5, 0.5, 1.0});
    std::vector<float> frames(2 * 1200, 0.0f);
    frames[0] = frames[1] = 1.0f;
    reverb->Process(frames.data(), 2, 1200);
    // The impulse enters every comb at 0.015 and leaves each one its length later; the four
    // all-passes each negate it on its way through. Channel 1's combs are 23 frames longer.
    for (int32_t n = 0; n < 1200; ++n) {
        ASSERT_EQ(frames[2 * size_t(n)], n == 1116 || n == 1188 ? 0.015f : 0.0f) << n;
        ASSERT_EQ(frames[2 * size_t(n) + 1], n == 1139 ? 0.015f : 0.0f) << n;
    }
}

TEST(Reverb1Effect, MixZeroAndChannelsPastEightPassTheInput) {
    auto reverb = Make(AUDIO_EFFECT_REVERB1, {0, 0.5, 0.5, 0.0}, {48000, 9});
    std::vector<float> frames(9 * 2000);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = float(i % 13) * 0.1f - 0.6f;
    std::vector<float> input = frames;
    reverb->Process(frames.data(), 9, 2000);
    EXPECT_EQ(frames, input);

    auto wet = Make(AUDIO_EFFECT_REVERB1, {0, 0.5, 0.5, 1.0}, {48000, 9});
    frames = input;
    wet->Process(frames.data(), 9, 2000);
    for (size_t f = 0; f < 2000; ++f)
        ASSERT_EQ(frames[9 * f + 8], input[9 * f + 8]) << f;
}

TEST(TremoloEffect, ARisingRampGainsFromZeroOverOnePeriod) {
    auto tremolo = Make(AUDIO_EFFECT_TREMOLO, {0, 1.0, 1.0, 0.0, 1.0});
    std::vector<float> frames(2 * 48000, 1.0f);
    tremolo->Process(frames.data(), 2, 48000);
    // Up to the last table step, which interpolates back towards the table's first entry.
    for (int32_t n : {0, 1, 1000, 24000, 47900})
        for (int32_t ch = 0; ch < 2; ++ch)
            EXPECT_NEAR(frames[2 * size_t(n) + size_t(ch)], double(n) / 48000.0, 1e-6) << n;

    auto still = Make(AUDIO_EFFECT_TREMOLO, {0, 1.0, 0.0, 0.0, 1.0});
    std::vector<float> samples(2 * 500, 0.75f);
    still->Process(samples.data(), 2, 500);
    EXPECT_EQ(samples, std::vector<float>(2 * 500, 0.75f));
}

TEST(TremoloEffect, HalfAPeriodOfOffsetMakesASquareAlternate) {
    auto tremolo = Make(AUDIO_EFFECT_TREMOLO, {0, 1.0, 1.0, 0.5, 3.0});
    std::vector<float> frames(2 * 48000, 1.0f);
    tremolo->Process(frames.data(), 2, 48000);
    for (int32_t n : {10, 12000, 23000}) {
        EXPECT_EQ(frames[2 * size_t(n)], 0.0f) << n;
        EXPECT_EQ(frames[2 * size_t(n) + 1], 1.0f) << n;
    }
    for (int32_t n : {25000, 40000}) {
        EXPECT_EQ(frames[2 * size_t(n)], 1.0f) << n;
        EXPECT_EQ(frames[2 * size_t(n) + 1], 0.0f) << n;
    }
}

TEST(TremoloEffect, RateAndShapeAreLimited) {
    auto tremolo = std::static_pointer_cast<TremoloEffect>(
        Make(AUDIO_EFFECT_TREMOLO, {0, 25.0, 1.0, 0.0, 7.0}));
    EXPECT_EQ(tremolo->Oscillator(0).Frequency(), 20.0);
    EXPECT_EQ(tremolo->Oscillator(7).Shape(), 4);
    tremolo->SetParam(4, -1.0);
    EXPECT_EQ(tremolo->Oscillator(3).Shape(), 0);
    tremolo->SetParam(4, 2.9);
    EXPECT_EQ(tremolo->Oscillator(0).Shape(), 2);
    tremolo->SetParam(1, -3.0);
    EXPECT_EQ(tremolo->Oscillator(5).Frequency(), 0.0);
}

} // namespace
