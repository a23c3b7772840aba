// The mix pass on a device record driven by hand, captured sample by sample: resampling,
// loops, queues, start delays, gain ramps, speaker gains, buses and the 16-bit conversion,
// each against samples worked out in the test.
#include "audio_layer_fixture.h"

#include "runner/audio/effects/audio_bus_manager.h"
#include "runner/audio/mixer/stopped_source_queue.h"
#include "runner/audio/mixer/vval_mix.h"
#include "runner/audio/mixer/vval_mix_capture.h"
#include "runner/audio/mixer/vval_mix_wide.h"
#include "runner/audio/mixer/vval_output.h"
#include "tests/core/manual_clock.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Tests set sources up through the vval calls, run the device with Pass and compare its
// interleaved output with values they work out. SetUp chooses stereo float, installs the bus
// manager, without which nothing is mixed, and zeroes the two clocks that decide start delays.
// TearDown takes the manager and any stopped-source queue away before the base fixture is torn
// down.
class Mix : public AudioLayerTest {
  protected:
    void SetUp() override {
        AudioLayerTest::SetUp();
        UseFormat(AL_FORMAT_STEREO_FLOAT32);
        Audio_SetBusManager(&buses);
        g_VVAL_MixerClock = 0;
        g_VVAL_UpdateTime = 0;
    }

    void TearDown() override {
        Audio_SetBusManager(nullptr);
        VVAL_SetStoppedSourceQueue(nullptr);
        g_VVAL_MixerClock = 0;
        g_VVAL_UpdateTime = 0;
        AudioLayerTest::TearDown();
    }

    // The layout has to be set up again after the format changes, since Pass sizes its buffer from
    // the device's outputChannels.
    void UseFormat(int32_t format) {
        device->format = format;
        VVAL_SetupChannelLayout(device.get());
    }

    // One pass of the float device, then the position step.
    std::vector<float> Pass(int32_t frames) {
        // The fill of -99 makes any sample that the mix leaves unwritten stand out, even where
        // silence is expected.
        std::vector<float> out(size_t(frames) * device->outputChannels, -99.0f);
        VVAL_MixDevice(device.get(), out.data(), frames, true);
        VVAL_AdvanceSources(device.get(), frames);
        return out;
    }

    // A playing source over the samples with every channel at gain 1.
    uint32_t Play(int32_t format, const void* data, int32_t bytes, int32_t frequency) {
        uint32_t buf = NewBuffer(format, data, bytes, frequency);
        uint32_t s = NewSource();
        vvalSourcei(s, AL_BUFFER, int32_t(buf));
        vvalSourcei(s, VVAL_NON_SPATIAL, 1);
        vvalSourcePlay(s);
        return s;
    }

    int32_t State(uint32_t s) {
        int32_t state = 0;
        vvalGetSourcei(s, AL_SOURCE_STATE, &state);
        return state;
    }

    AudioBusManager buses;
};

// The values climb by 397 from -30000 and wrap before 30000: sample 151 is 29947 and sample 152 is
// -29656. Neighbours always differ, so a read that is off by one frame shows.
std::vector<int16_t> Ramp16(int n) {
    std::vector<int16_t> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = int16_t((i * 397) % 60000 - 30000);
    return v;
}

TEST_F(Mix, MonoAtTheDeviceRateCopiesEveryFrame) {
    auto in = Ramp16(3000);
    Play(AL_FORMAT_MONO16, in.data(), 6000, 48000);
    // The second pass has to go on at frame 1000, so this also checks that the position carries
    // over. Dividing a 16-bit value by 32768 is exact in a float, which allows the comparison for
    // equality.
    for (int pass = 0; pass < 2; ++pass) {
        auto out = Pass(1000);
        for (int k = 0; k < 1000; ++k) {
            float expected = float(in[pass * 1000 + k]) / 32768.0f;
            ASSERT_EQ(out[2 * k], expected) << pass << " " << k;
            ASSERT_EQ(out[2 * k + 1], expected) << pass << " " << k;
        }
    }
}

TEST_F(Mix, PitchTwoOnAHalfRateBufferReadsOneFramePerOutputFrame) {
    auto in = Ramp16(2000);
    uint32_t s = Play(AL_FORMAT_MONO16, in.data(), 4000, 24000);
    // The step is 24000 * 2 / 48000, exactly one frame, so the fraction stays 0 and no
    // interpolation blurs the samples.
    vvalSourcef(s, AL_PITCH, 2.0f);
    auto out = Pass(500);
    for (int k = 0; k < 500; ++k)
        ASSERT_EQ(out[2 * k], float(in[k]) / 32768.0f) << k;
    EXPECT_EQ(Source(s)->sampleOffset, 500u);
}

TEST_F(Mix, ResamplingInterpolatesBetweenNeighbours) {
    // 44100 Hz into 48000 Hz: the step is trunc(44100 / 48000 * 16384) = 15052 sixteen-thousandths.
    std::vector<float> in(600);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = std::sin(float(i) * 0.05f);
    uint32_t s = Play(AL_FORMAT_MONO_FLOAT32, in.data(), int32_t(in.size() * 4), 44100);
    auto out = Pass(512);
    // The position is a whole frame plus a fraction in 1/16384ths. Output frame 1 reads at
    // fraction 15052; frame 2 reaches 30104, which carries one whole frame and leaves 13720.
    uint32_t pos = 0, frac = 0;
    for (int k = 0; k < 512; ++k) {
        float w = float(frac) / 16384.0f;
        float expected = in[pos] * (1.0f - w) + in[pos + 1] * w;
        ASSERT_NEAR(out[2 * k], expected, 1e-6f) << k;
        frac += 15052;
        pos += frac >> 14;
        frac &= 0x3FFF;
    }
    // Both parts must match, because the next pass resumes from them between two frames.
    EXPECT_EQ(Source(s)->sampleOffset, pos);
    EXPECT_EQ(Source(s)->fraction, frac);
}

TEST_F(Mix, EveryLayoutInterpolatesEachChannelWithItsOwnNeighbours) {
    // 30000 Hz into 48000 Hz: a step of 10240 sixteen-thousandths, so the weights cycle through
    // 0, 5/8, 1/4, 7/8, 1/2, 1/8, 3/4, 3/8 and every block of frames mixes differently.
    constexpr int kFrames = 37;
    std::vector<uint8_t> u8(2 * 40);
    std::vector<int16_t> s16(2 * 40);
    std::vector<float> f32(2 * 40);
    for (size_t i = 0; i < u8.size(); ++i) {
        u8[i] = uint8_t((i * 53 + 7) % 256);
        s16[i] = int16_t(int(i * 2711 % 60001) - 30000);
        f32[i] = std::sin(float(i) * 0.7f);
    }
    struct Case {
        int32_t format;
        const void* data;
        int32_t channels;
        int32_t bytes;
    };
    const Case cases[] = {
        {AL_FORMAT_MONO8, u8.data(), 1, 1},         {AL_FORMAT_STEREO8, u8.data(), 2, 1},
        {AL_FORMAT_MONO16, s16.data(), 1, 2},       {AL_FORMAT_STEREO16, s16.data(), 2, 2},
        {AL_FORMAT_MONO_FLOAT32, f32.data(), 1, 4}, {AL_FORMAT_STEREO_FLOAT32, f32.data(), 2, 4},
    };
    // Gives sample i as a float, counting across interleaved channels. Unsigned 8-bit samples are
    // centred on 128, so 0 becomes -1 and 255 becomes 127/128.
    auto sample = [](const Case& c, size_t i) {
        if (c.bytes == 1) return (float(static_cast<const uint8_t*>(c.data)[i]) - 128.0f) / 128.0f;
        if (c.bytes == 2) return float(static_cast<const int16_t*>(c.data)[i]) / 32768.0f;
        return static_cast<const float*>(c.data)[i];
    };
    for (const Case& c : cases) {
        uint32_t s = Play(c.format, c.data, 40 * c.channels * c.bytes, 30000);
        auto out = Pass(kFrames);
        uint32_t pos = 0, frac = 0;
        for (int k = 0; k < kFrames; ++k) {
            float w = float(frac) / 16384.0f;
            for (int ch = 0; ch < 2; ++ch) {
                // A mono source feeds both outputs from its single channel, while a stereo source
                // keeps left and right apart.
                int j = c.channels == 2 ? ch : 0;
                float expected = sample(c, pos * c.channels + j) * (1.0f - w) +
                                 sample(c, (pos + 1) * c.channels + j) * w;
                // The comparison is exact, so the expected value has to be worked out in the same
                // form as the mix; an equivalent formula could round differently.
                ASSERT_EQ(out[2 * k + ch], expected) << c.format << " frame " << k << " " << ch;
            }
            frac += 10240;
            pos += frac >> 14;
            frac &= 0x3FFF;
        }
        // Sources on the device add up, so this one must stop before the next case is mixed.
        vvalSourceStop(s);
    }
}

TEST_F(Mix, EveryWidthOfLoopsMixesSampleForSampleWhatThePlainLoopsMix) {
    const VVAL_MixWidth widthAtStart = VVAL_MixGetWidth();
    // Setting a width returns the one really in use, so asking for the widest tells how far the
    // processor can go and where the loop over widths below ends.
    const VVAL_MixWidth widest = VVAL_MixSetWidth(VVAL_MIX_AVX512);
    if (widest == VVAL_MIX_PLAIN) GTEST_SKIP() << "the processor has no wide loops";
    // Steps from a fifth of a frame to over two frames (some of them about as long as a block of
    // lanes can read at once), 8-bit, 16-bit and float samples, looping inside the buffer or
    // running off its end, in passes whose lengths are no multiple of eight (one of them ramping to
    // a new gain), panned over one output or both. Each buffer has its own block, so a read past
    // its end is caught.
    const struct {
        // The step in frames is frequency * pitch / 48000: 96000 at 1.1 gives 2.2 and 22050 at 0.2
        // about 0.09. Loop points are frames, and a loopEnd of 0 means that the case does not
        // loop.
        int32_t format, frequency;
        float pitch;
        double loopStart, loopEnd;
    } cases[] = {
        {AL_FORMAT_MONO16, 44100, 1.0f, 500, 2500},  {AL_FORMAT_MONO16, 22050, 0.8f, 0, 0},
        {AL_FORMAT_MONO16, 96000, 1.1f, 0, 2990},    {AL_FORMAT_MONO16, 44100, 1.3f, 0, 0},
        {AL_FORMAT_STEREO16, 22050, 1.3f, 10, 1000}, {AL_FORMAT_STEREO16, 44100, 1.0f, 0, 0},
        {AL_FORMAT_STEREO16, 48000, 1.7f, 0, 0},     {AL_FORMAT_STEREO16, 30000, 0.7f, 0, 2999},
        {AL_FORMAT_STEREO16, 44100, 0.9f, 0, 0},     {AL_FORMAT_STEREO16, 44100, 0.75f, 0, 0},
        {AL_FORMAT_MONO16, 44100, 0.9f, 0, 0},       {AL_FORMAT_MONO16, 44100, 0.75f, 0, 0},
        {AL_FORMAT_MONO16, 48000, 2.3f, 0, 0},       {AL_FORMAT_STEREO16, 22050, 0.2f, 0, 0},
        {AL_FORMAT_MONO16, 44100, 2.2f, 0, 0},       {AL_FORMAT_STEREO16, 44100, 1.12f, 0, 0},
        {AL_FORMAT_MONO8, 22050, 1.2f, 0, 0},        {AL_FORMAT_STEREO8, 44100, 0.9f, 20, 2000},
        {AL_FORMAT_MONO_FLOAT32, 44100, 1.1f, 0, 0}, {AL_FORMAT_STEREO_FLOAT32, 32000, 0.8f, 0, 0},
    };
    // The blocks live outside the lambda and so outlast every source made from them. When the
    // outer vector grows it moves the inner ones, which leaves their samples at the same
    // addresses.
    std::vector<std::vector<int16_t>> blocks;
    auto mix = [&](VVAL_MixWidth width) {
        VVAL_MixSetWidth(width);
        std::vector<uint32_t> sources;
        for (const auto& c : cases) {
            int32_t channels = VVAL_FormatChannels(c.format);
            int32_t bytes = 3000 * channels * VVAL_FormatBytes(c.format);
            // Every format starts from the same bytes: 8-bit cases read each half of a ramp value
            // as a sample, and float cases overwrite the block with a sine, since arbitrary bits
            // could be NaN or huge.
            blocks.push_back(Ramp16(bytes / 2));
            if (VVAL_FormatBytes(c.format) == 4) {
                auto* samples = reinterpret_cast<float*>(blocks.back().data());
                for (int32_t i = 0; i < bytes / 4; ++i)
                    samples[i] = std::sin(float(i) * 0.37f);
            }
            uint32_t s = Play(c.format, blocks.back().data(), bytes, c.frequency);
            vvalSourcePause(s);
            vvalSourcef(s, AL_PITCH, c.pitch);
            // Ahead, hard left and hard right: both outputs or one.
            vvalSourcei(s, VVAL_NON_SPATIAL, 0);
            vvalSource3f(s, AL_POSITION, float(sources.size() % 3) - 1.0f, 0.0f, 0.0f);
            if (c.loopEnd > 0) {
                vvalSourcei(s, AL_LOOPING, 1);
                // Loop points are set in seconds of the buffer's own rate, so the frame is divided
                // by the case's frequency and not by the device's.
                vvalSourced(s, VVAL_LOOP_START, c.loopStart / c.frequency);
                vvalSourced(s, VVAL_LOOP_END, c.loopEnd / c.frequency);
            }
            vvalSourcePlay(s);
            sources.push_back(s);
        }
        std::vector<float> out;
        // The passes add up to 5501 frames over buffers of 3000, so an unlooped source with a step
        // above about 0.55 frames runs off its end on the way.
        for (int32_t frames : {1001, 999, 1003, 1501, 997}) {
            std::vector<float> pass = Pass(frames);
            out.insert(out.end(), pass.begin(), pass.end());
            // This holds just once, after the second pass, when 2000 stereo frames have been
            // gathered. The new gain is then ramped in over the 1003 frames of the third pass.
            if (out.size() == 2 * (1001 + 999))
                for (uint32_t s : sources)
                    vvalSourcef(s, AL_GAIN, 0.5f);
        }
        // Each width must hear only its own sources, so these are stopped before the next run.
        for (uint32_t s : sources)
            vvalSourceStop(s);
        return out;
    };
    const std::vector<float> plain = mix(VVAL_MIX_PLAIN);
    for (int32_t w = VVAL_MIX_AVX2; w <= widest; ++w) {
        std::vector<float> wide = mix(VVAL_MixWidth(w));
        ASSERT_EQ(wide.size(), plain.size());
        // Comparing bits is stricter than comparing floats: 0.0 and -0.0 count as different here.
        for (size_t i = 0; i < wide.size(); ++i)
            ASSERT_EQ(std::bit_cast<uint32_t>(wide[i]), std::bit_cast<uint32_t>(plain[i]))
                << "width " << w << " sample " << i;
    }
    // The width is a setting shared by the process, so later tests get back the one they would
    // have had.
    VVAL_MixSetWidth(widthAtStart);
}

TEST_F(Mix, EightBitAndStereoSamples) {
    const uint8_t mono8[] = {128, 255, 0, 64, 192, 128};
    Play(AL_FORMAT_MONO8, mono8, 6, 48000);
    const int16_t stereo[] = {1000, -1000, 2000, -2000, 3000, -3000, 4000, -4000, 0, 0, 0, 0};
    Play(AL_FORMAT_STEREO16, stereo, sizeof stereo, 48000);
    // Both sources play at once and are summed. In frame 1 the left output is 127/128 +
    // 2000/32768, about 1.053, so a float device passes on sums above 1 unclamped.
    auto out = Pass(4);
    for (int k = 0; k < 4; ++k) {
        float m = (float(mono8[k]) - 128.0f) / 128.0f;
        EXPECT_FLOAT_EQ(out[2 * k], m + float(stereo[2 * k]) / 32768.0f) << k;
        EXPECT_FLOAT_EQ(out[2 * k + 1], m + float(stereo[2 * k + 1]) / 32768.0f) << k;
    }
}

TEST_F(Mix, LoopWrapsFromTheLoopEndToTheLoopStartKeepingTheOvershoot) {
    std::vector<float> in(1000);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(i) / 1000.0f;
    uint32_t s = Play(AL_FORMAT_MONO_FLOAT32, in.data(), 4000, 48000);
    vvalSourcePause(s);
    vvalSourcei(s, AL_LOOPING, 1);
    vvalSourced(s, VVAL_LOOP_START, 200.0 / 48000.0);
    vvalSourced(s, VVAL_LOOP_END, 800.0 / 48000.0);
    // The start lies 10 frames before the loop end, which at half a frame per output frame puts
    // the wrap at output frame 20.
    vvalSourcef(s, AL_SAMPLE_OFFSET, 790);
    vvalSourcef(s, AL_PITCH, 0.5f);
    vvalSourcePlay(s);
    auto out = Pass(64);
    // Half a frame per output frame from 790: frame 799.5 interpolates towards frame 200.
    EXPECT_FLOAT_EQ(out[2 * 18], in[799]);
    EXPECT_FLOAT_EQ(out[2 * 19], in[799] * 0.5f + in[200] * 0.5f);
    EXPECT_FLOAT_EQ(out[2 * 20], in[200]);
    // Output frame 63 is 31.5 frames on from 790, at 821.5; taking off the loop's 600 frames gives
    // 221.5, halfway between these two.
    EXPECT_FLOAT_EQ(out[2 * 63], in[221] * 0.5f + in[222] * 0.5f);
    // 32 frames on from 790 is 822, 22 past the loop end.
    EXPECT_EQ(Source(s)->sampleOffset, 222u);
    EXPECT_EQ(State(s), AL_PLAYING);
}

TEST_F(Mix, QueuedBuffersPlayInTurnAndTheLastEndStopsTheSource) {
    StoppedSourceQueue* queue = Audio_StoppedSourceQueueCreate();
    VVAL_SetStoppedSourceQueue(queue);
    std::vector<float> a(300, 0.25f), b(300, -0.5f);
    uint32_t ids[2];
    vvalGenBuffers(2, ids);
    vvalBufferData(ids[0], AL_FORMAT_MONO_FLOAT32, a.data(), 1200, 48000);
    vvalBufferData(ids[1], AL_FORMAT_MONO_FLOAT32, b.data(), 1200, 48000);
    uint32_t s = NewSource();
    vvalSourcei(s, VVAL_NON_SPATIAL, 1);
    vvalSourceQueueBuffers(s, 2, ids);
    vvalSourcePlay(s);
    Audio_StoppedSourceQueueRegister(queue, int32_t(s), 400001, 12);

    // The first buffer fills 300 output frames and the second follows without a gap, so the pass
    // ends 100 frames into the second buffer, with one buffer counted as processed.
    auto out = Pass(400);
    EXPECT_EQ(out[2 * 299], 0.25f);
    EXPECT_EQ(out[2 * 300], -0.5f);
    EXPECT_EQ(Source(s)->buffersProcessed, 1u);
    EXPECT_EQ(Source(s)->currentBuffer->id, ids[1]);
    EXPECT_EQ(Source(s)->sampleOffset, 100u);

    // Frames 100 to 298 of the second buffer land on output frames 0 to 198.
    out = Pass(400);
    EXPECT_EQ(out[2 * 198], -0.5f);
    // The step off the last frame ends the play, and the frame it was written for is not mixed.
    EXPECT_EQ(out[2 * 199], 0.0f);
    EXPECT_EQ(out[2 * 200], 0.0f);
    EXPECT_EQ(State(s), AL_STOPPED);
    EXPECT_EQ(Source(s)->sampleOffset, 0u);
    Audio_StoppedSourceQueueDrain(queue);
    // The voice number given at registration comes back with the ended entry, which ties the stop
    // to the sound that was playing on this source.
    ASSERT_EQ(StoppedSourceQueue_Ended(queue).size(), 1u);
    EXPECT_EQ(StoppedSourceQueue_Ended(queue).front().voiceId, 400001);
    // The layer must let go of the queue before it is destroyed, or a later stop would reach a
    // dead object.
    VVAL_SetStoppedSourceQueue(nullptr);
    Audio_StoppedSourceQueueDestroy(queue);
}

TEST_F(Mix, ASoundStartedWithinAPeriodBeginsAtItsTimeInThePeriod) {
    ManualClock clock(1000000);
    ScopedClock scoped(&clock);
    std::vector<float> in(4000, 0.5f);
    // Nothing plays yet; this pass only stamps the mixer clock from the manual clock, whose
    // 1000000 microseconds become 1000000000 nanoseconds.
    Pass(1600);
    ASSERT_EQ(g_VVAL_MixerClock.load(), 1000000000);
    // The start is due 10 ms after the mixer clock, which is 480 frames at 48000 Hz. Of the 1600
    // frames in the period, 1600 - 480 = 1120 are left for the sound.
    g_VVAL_UpdateTime = g_VVAL_MixerClock + 10000000;
    uint32_t s = Play(AL_FORMAT_MONO_FLOAT32, in.data(), 16000, 48000);
    auto out = Pass(1600);
    EXPECT_EQ(out[2 * 479], 0.0f);
    EXPECT_EQ(out[2 * 480], 0.5f);
    EXPECT_EQ(out[2 * 1599], 0.5f);
    EXPECT_EQ(Source(s)->firstPeriodFrames, 1120);
    EXPECT_EQ(Source(s)->sampleOffset, 1120u);

    // A delay of a whole period or more is not applied.
    uint32_t late = Play(AL_FORMAT_MONO_FLOAT32, in.data(), 16000, 48000);
    // The delay is again 480 frames, but the period is now just 480 long, so the new source starts
    // at once. The first output is 1.0 because the earlier source is still playing its own 0.5.
    g_VVAL_MixerClock = g_VVAL_UpdateTime - 10000000;
    out = Pass(480);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(Source(late)->firstPeriodFrames, 0);
    EXPECT_EQ(Source(late)->sampleOffset, 480u);
}

TEST_F(Mix, AGainChangeRampsOverOnePeriodAndIsReadBackAfterThePass) {
    std::vector<float> in(2000, 0.5f);
    uint32_t s = Play(AL_FORMAT_MONO_FLOAT32, in.data(), 8000, 48000);
    auto out = Pass(100);
    EXPECT_EQ(out[0], 0.5f);
    vvalSourcef(s, AL_GAIN, 0.25f);
    float gain = 0;
    vvalGetSourcef(s, AL_GAIN, &gain);
    // The old gain is read back until a pass has taken up the new one.
    EXPECT_EQ(gain, 1.0f);
    out = Pass(100);
    // The gain falls by 0.0075 a frame. The first frame still has gain 1 and the last has 0.2575,
    // so 0.25 itself is first heard at the start of the next pass.
    float step = (0.25f - 1.0f) / 100.0f;
    for (int t = 0; t < 100; ++t)
        ASSERT_FLOAT_EQ(out[2 * t], (1.0f + float(t) * step) * 0.5f) << t;
    vvalGetSourcef(s, AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.25f);
    out = Pass(100);
    EXPECT_FLOAT_EQ(out[0], 0.125f);
    EXPECT_FLOAT_EQ(out[199], 0.125f);
}

TEST_F(Mix, SpatialSourcesArePannedOverTheSpeakers) {
    std::vector<float> in(100, 0.5f);
    uint32_t buf = NewBuffer(AL_FORMAT_MONO_FLOAT32, in.data(), 400, 48000);
    uint32_t s = NewSource();
    vvalSourcei(s, AL_BUFFER, int32_t(buf));
    // Play would switch panning off, so the source is set up by hand. At 10 units along positive x
    // it is heard on the right alone, and the distance brings 0.5 down to a tenth.
    vvalSource3f(s, AL_POSITION, 10, 0, 0);
    vvalSourcePlay(s);
    auto out = Pass(10);
    EXPECT_NEAR(out[0], 0.0f, 1e-7);
    EXPECT_NEAR(out[1], 0.05f, 1e-7);
}

TEST_F(Mix, StereoSourceOnAFivePointOneDevice) {
    UseFormat(AL_FORMAT_51CHN32);
    // The third frame is padding. Stepping off a buffer's last frame ends the play and drops the
    // output frame being written, so two mixed frames need a third behind them.
    const float in[] = {0.5f, 0.25f, -0.5f, 0.125f, 0.0f, 0.0f};
    Play(AL_FORMAT_STEREO_FLOAT32, in, sizeof in, 48000);
    auto out = Pass(2);
    for (int k = 0; k < 2; ++k) {
        float l = in[2 * k], r = in[2 * k + 1];
        const float* f = &out[6 * k];
        EXPECT_FLOAT_EQ(f[0], l);
        EXPECT_FLOAT_EQ(f[1], r);
        // The centre takes both sides at 0.707: the first frame gives 0.707 * (0.5 + 0.25), about
        // 0.53. Output 3 stays silent, and the last two repeat left and right.
        EXPECT_FLOAT_EQ(f[2], 0.707f * l + 0.707f * r);
        EXPECT_EQ(f[3], 0.0f);
        EXPECT_FLOAT_EQ(f[4], l);
        EXPECT_FLOAT_EQ(f[5], r);
    }
}

TEST_F(Mix, SpeakerGainsOfStereoSources) {
    struct Case {
        int32_t format;
        std::vector<float> left; // per output channel; the right channel mirrors it
    };
    const Case cases[] = {
        {AL_FORMAT_MONO_FLOAT32, {0.707f}},
        {AL_FORMAT_QUAD32, {1, 0, 1, 0}},
        {AL_FORMAT_61CHN32, {1, 0, 0.707f, 0, 0.707f, 0, 0}},
        {AL_FORMAT_71CHN32, {1, 0, 0.707f, 0, 1, 0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        UseFormat(c.format);
        int32_t dc = device->outputChannels;
        for (int32_t k = 0; k < dc; ++k) {
            // The second argument is the number of source channels and the fourth is the source
            // channel, here the left of two. The checks below show a mono source at full gain on
            // every output and a four-channel source at none.
            EXPECT_EQ(VVAL_SpeakerGain(device.get(), 2, dc, 0, k), c.left[k])
                << std::hex << c.format << " " << k;
            EXPECT_EQ(VVAL_SpeakerGain(device.get(), 1, dc, 0, k), 1.0f);
            EXPECT_EQ(VVAL_SpeakerGain(device.get(), 4, dc, 0, k), 0.0f);
        }
    }
}

TEST_F(Mix, FloatsBecomeSixteenBitSamplesTruncatedAndClamped) {
    UseFormat(AL_FORMAT_STEREO16);
    const float in[] = {1.5f, -1.5f, 0.99999f, 0.5f, -0.25f, 0.4f / 32768.0f, -1.0f, 0.0f};
    // Samples are scaled by 32768 and cut towards zero: 0.99999 gives 32767.67 and becomes 32767,
    // and 0.4 / 32768 becomes 0. Beyond the range they are clamped, while -1.0 just fits as
    // -32768. The eighth input is padding that keeps the source playing through the seventh frame.
    const int16_t expected[] = {32767, -32768, 32767, 16384, -8192, 0, -32768};
    Play(AL_FORMAT_MONO_FLOAT32, in, sizeof in, 48000);
    std::vector<int16_t> out(14);
    // The device is called directly because Pass hands over a float buffer, while this format
    // writes 16-bit samples.
    VVAL_MixDevice(device.get(), out.data(), 7, true);
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(out[2 * k], expected[k]) << k;
        EXPECT_EQ(out[2 * k + 1], expected[k]) << k;
    }
}

// The overlay's copy of the last pass: taken only while asked for, read back per channel.
TEST_F(Mix, TheLastPassIsCopiedOnlyWhileACopyIsAskedFor) {
    UseFormat(AL_FORMAT_STEREO16);
    const float in[] = {0.5f, -0.25f, 1.0f, 0.0f};
    Play(AL_FORMAT_MONO_FLOAT32, in, sizeof in, 48000);
    std::vector<int16_t> out(6);
    VVAL_MixCapture mix;
    VVAL_MixDevice(device.get(), out.data(), 3, true);
    EXPECT_FALSE(VVAL_LastMix(&mix));
    VVAL_SetMixCapture(true);
    // No position step runs between the two mixes, so this one starts at the first frame again and
    // the expected values can be read off the input.
    VVAL_MixDevice(device.get(), out.data(), 3, true);
    ASSERT_TRUE(VVAL_LastMix(&mix));
    EXPECT_EQ(mix.frames, 3);
    EXPECT_EQ(mix.channels, 2);
    EXPECT_EQ(mix.bytesPerSample, 2);
    // The copy holds the converted samples, so 1.0 reads back as 32767/32768. The last four cases
    // ask for a channel or frame outside the copy, on either side, and get 0.
    const struct {
        int32_t channel, k;
        float value;
    } cases[] = {{0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, -0.25f}, {1, 2, 32767 / 32768.0f},
                 {2, 0, 0.0f}, {0, 3, 0.0f}, {-1, 0, 0.0f},  {0, -1, 0.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(VVAL_MixSample(mix, c.channel, c.k), c.value) << c.channel << " " << c.k;
    // A sample size that the reader does not know gives silence too, even for a channel and frame
    // that exist.
    mix.bytesPerSample = 3;
    EXPECT_EQ(VVAL_MixSample(mix, 0, 0), 0.0f);
    VVAL_SetMixCapture(false);
    // Once copying is switched off, the copy taken earlier is no longer handed out.
    EXPECT_FALSE(VVAL_LastMix(&mix));
}

TEST_F(Mix, SourcesThatCannotBeMixedStillEndOnTime) {
    std::vector<double> in(300, 0.5);
    uint32_t s = Play(AL_FORMAT_MONO_DOUBLE_EXT, in.data(), 2400, 48000);
    testing::internal::CaptureStdout();
    // The source holds 300 frames, so it is still playing after 200 and has ended by 400, though
    // no sample of it is heard. The message is printed once for each pass.
    auto out = Pass(200);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(State(s), AL_PLAYING);
    Pass(200);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "no mixing function for 1 source channels 8 source bytes\n"
              "no mixing function for 1 source channels 8 source bytes\n");
    EXPECT_EQ(State(s), AL_STOPPED);
}

TEST_F(Mix, OnlySourcesThatShareTheDevicesListenerMaskAreHeard) {
    std::vector<float> in(100, 0.5f);
    uint32_t s = Play(AL_FORMAT_MONO_FLOAT32, in.data(), 400, 48000);
    // Mask 2 shares no bit with the device's mask and mask 3 does, so one common bit is enough to
    // be heard.
    vvalSetSourceListenerMask(s, 2);
    EXPECT_EQ(Pass(10)[0], 0.0f);
    vvalSetSourceListenerMask(s, 3);
    EXPECT_EQ(Pass(10)[0], 0.5f);
}

TEST_F(Mix, BusesSumIntoTheMainBusWhoseGainAndBypassApply) {
    std::vector<float> in(100, 0.5f);
    uint32_t s = Play(AL_FORMAT_MONO_FLOAT32, in.data(), 400, 48000);
    MixBus* other = buses.FindBus(buses.CreateBus());
    ASSERT_NE(other, nullptr);
    vvalSetSourceBus(s, other);
    // A bus no emitter is routed to runs neither its effects nor its gain.
    other->SetGain(0.25);
    buses.MainBus()->SetGain(0.5);
    // Only the main bus's gain counts: 0.5 * 0.5 = 0.25. With the other bus's gain as well it
    // would be 0.0625.
    EXPECT_FLOAT_EQ(Pass(10)[0], 0.25f);
    // Bypass skips the gain too, so the source's own 0.5 comes through although the gain is still
    // set.
    buses.MainBus()->SetBypass(true);
    EXPECT_FLOAT_EQ(Pass(10)[0], 0.5f);
}

TEST_F(Mix, NothingIsMixedWithoutABusManager) {
    std::vector<float> in(100, 0.5f);
    Play(AL_FORMAT_MONO_FLOAT32, in.data(), 400, 48000);
    Audio_SetBusManager(nullptr);
    // Silence is still written: the zeros below replace the -99 that Pass fills the buffer with.
    auto out = Pass(10);
    for (float v : out)
        EXPECT_EQ(v, 0.0f);
}

} // namespace

namespace {

TEST_F(Mix, CatchUpAfterADeviceSwitchMovesSourcesOnByTheTimeLost) {
    ManualClock clock(1000000);
    ScopedClock scoped(&clock);
    std::vector<float> in(48000, 0.5f);
    uint32_t s = Play(AL_FORMAT_MONO_FLOAT32, in.data(), int32_t(in.size() * 4), 48000);
    // This pass stamps the mixer clock, from which the time lost is measured.
    Pass(1000);
    ASSERT_EQ(Source(s)->sampleOffset, 1000u);
    // Half a second later the new device asks for its first 1000 frames.
    clock.Advance(500000);
    device->catchUp = 1;
    // Half a second is 24000 frames at 48000 Hz. The 1000 frames about to be mixed are taken off,
    // which leaves 23000 to skip, and the source moves from 1000 to 24000. The flag is cleared, so
    // the skip happens once for each switch.
    EXPECT_EQ(VVAL_DeviceCatchUp(device.get(), 1000), 23000);
    EXPECT_EQ(device->catchUp, 0);
    EXPECT_EQ(Source(s)->sampleOffset, 24000u);
}

} // namespace
