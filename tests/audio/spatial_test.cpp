// Source spatialisation: distance models, cone, Doppler, speaker layouts and the pan table,
// against values worked out by hand from the listener geometry.
#include "audio_layer_fixture.h"

#include <cmath>
#include <vector>

namespace {

// Checks the gains and Doppler pitch that VVAL_ComputeSourceGains works out for a source, and the
// layout tables that VVAL_SetupChannelLayout builds for a device format. A gain test sets listener
// state through the API, makes a source, and compares the result with distance gain times cone,
// source and listener gain times the pan share. Listener and device state lasts for the whole
// test, while GainsAt makes a new source for each call, so the order of listener changes and calls
// matters. The table tests read the channel map and pan rows straight from the device. The last
// test covers the direction helpers alone.
constexpr double kPi = 3.14159265358979;

class Spatial : public AudioLayerTest {
  protected:
    // The gains of a new source placed at the position, after the change.
    template <typename Change = void (*)(uint32_t)>
    VVAL_SourceGains GainsAt(
        float x, float y, float z, Change change = [](uint32_t) {}) {
        // A new source per call keeps the settings made by one change from leaking into the next
        // case of a loop.
        uint32_t id = NewSource();
        vvalSource3f(id, AL_POSITION, x, y, z);
        change(id);
        VVAL_SourceGains g;
        // The listener frame is taken from the context on each call, so listener changes count
        // only when made before GainsAt. The final true asks for panning.
        VVAL_ComputeSourceGains(Source(id), context, VVAL_ListenerFrameOf(context), device.get(),
                                Source(id)->gain, &g, true);
        return g;
    }

    // The format must be set first, because the setup derives the channel count, channel map and
    // pan table from it. Nothing is restored afterwards, so later gains in the same test use the
    // new layout.
    void UseFormat(int32_t format) {
        device->format = format;
        VVAL_SetupChannelLayout(device.get());
    }
};

TEST_F(Spatial, StereoSourceAheadAtTenUnits) {
    // Ten units with the default distance settings give 1/10. Straight ahead is midway between the
    // two speakers, so each gets cos(45 degrees) of it, about 0.0707.
    VVAL_SourceGains g = GainsAt(0, 0, -10);
    EXPECT_NEAR(g.gains[0], std::cos(kPi / 4) * 0.1, 1e-6);
    EXPECT_NEAR(g.gains[1], std::cos(kPi / 4) * 0.1, 1e-6);
    EXPECT_EQ(g.gains[2], 0.0f);
    EXPECT_FLOAT_EQ(g.dopplerPitch, 1.0f);
}

TEST_F(Spatial, StereoSourceToTheRightAndBehindPansThroughTheBack) {
    VVAL_SourceGains right = GainsAt(10, 0, 0);
    EXPECT_NEAR(right.gains[0], 0.0, 1e-6);
    EXPECT_NEAR(right.gains[1], 0.1, 1e-6);
    // Behind and to the right: row 192 at 135 degrees, an eighth of a turn past the right
    // speaker on the way round the back to the left one.
    float d = 10.0f / std::sqrt(2.0f);
    // Putting 10/sqrt(2), about 7.07, on both axes keeps the distance at 10, so the distance gain
    // stays 0.1 and only the panning changes. From right to left round the back is 180 degrees; 45
    // of them is a quarter of the way, so the pan angle is a quarter of 90 degrees, which gives
    // about 0.0924 and 0.0383.
    VVAL_SourceGains behindRight = GainsAt(d, 0, d);
    EXPECT_NEAR(behindRight.gains[1], std::cos(kPi / 8) * 0.1, 1e-5);
    EXPECT_NEAR(behindRight.gains[0], std::sin(kPi / 8) * 0.1, 1e-5);
    VVAL_SourceGains behind = GainsAt(0, 0, 10);
    EXPECT_NEAR(behind.gains[0], std::cos(kPi / 4) * 0.1, 1e-6);
    EXPECT_NEAR(behind.gains[1], std::cos(kPi / 4) * 0.1, 1e-6);
}

TEST_F(Spatial, ListenerOrientationTurnsTheScene) {
    // Facing +x with up +y: a source at +x is ahead, one at +z is to the right.
    const float orientation[] = {1, 0, 0, 0, 1, 0};
    vvalListenerfv(AL_ORIENTATION, orientation);
    // With the listener at x = 5, the source at x = 15 is 10 units ahead and the one at z = 10 is
    // 10 units to the right, so the distance gain is 0.1 again.
    vvalListener3f(AL_POSITION, 5, 0, 0);
    VVAL_SourceGains ahead = GainsAt(15, 0, 0);
    EXPECT_NEAR(ahead.gains[0], ahead.gains[1], 1e-6);
    VVAL_SourceGains right = GainsAt(5, 0, 10);
    EXPECT_NEAR(right.gains[1], 0.1, 1e-6);
    EXPECT_NEAR(right.gains[0], 0.0, 1e-6);
}

TEST_F(Spatial, SourceAtTheListenerSpreadsEvenlyAndTheSubwooferGetsTheWholeGain) {
    VVAL_SourceGains stereo = GainsAt(0, 0, 0);
    EXPECT_NEAR(stereo.gains[0], 1 / std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(stereo.gains[1], 1 / std::sqrt(2.0), 1e-6);
    UseFormat(AL_FORMAT_51CHN16);
    // With no direction to pan by, each full-range speaker gets 1/sqrt(6), about 0.408. The
    // divisor counts all six output channels, the subwoofer included, although that channel takes
    // the undivided gain.
    VVAL_SourceGains surround = GainsAt(0, 0, 0);
    for (int ch : {0, 1, 2, 4, 5})
        EXPECT_NEAR(surround.gains[ch], 1 / std::sqrt(6.0), 1e-6) << ch;
    EXPECT_FLOAT_EQ(surround.gains[3], 1.0f);
    EXPECT_EQ(surround.gains[6], 0.0f);
}

TEST_F(Spatial, DistanceModels) {
    struct Case {
        int32_t model;
        float reference, maxDistance, rolloff, distance, minGain;
        double expected;
    };
    // The linear model gives 1 - rolloff * (distance - reference) / (maximum - reference), so the
    // first row is 1 - 2 * 60 / 100 = -0.2. Equal reference and maximum must give 1.0 rather than
    // a division by zero. The fade rows multiply the plain model by a term that reaches 0 at the
    // maximum: 50 units with reference 1 and maximum 100 gives sqrt(50/99) / 50, about 0.0142. The
    // last two rows expect no attenuation.
    const Case cases[] = {
        {AL_LINEAR_DISTANCE, 0, 100, 2, 60, 0, 0.0}, // -0.2, floored by the minimum gain
        {AL_LINEAR_DISTANCE, 0, 100, 2, 60, 0.05f, 0.05},
        {AL_LINEAR_DISTANCE_CLAMPED, 10, 100, 1, 150, 0, 0.0},
        {AL_LINEAR_DISTANCE, 10, 10, 1, 50, 0, 1.0},
        {VVAL_INVERSE_DISTANCE_FADE, 1, 100, 1, 100, 0, 0.0},
        {VVAL_INVERSE_DISTANCE_FADE, 1, 100, 1, 50, 0, std::pow(50.0 / 99.0, 0.5) / 50.0},
        {VVAL_EXPONENT_DISTANCE_FADE, 2, 100, 1, 50, 0, std::pow(50.0 / 98.0, 0.5) * (2.0 / 50.0)},
        {AL_INVERSE_DISTANCE, 2, 5, 1, 20, 0, 2.0 / 20.0}, // not clamped to the maximum
        {AL_INVERSE_DISTANCE_CLAMPED, 2, 5, 1, 20, 0, 2.0 / 5.0},
        {AL_INVERSE_DISTANCE_CLAMPED, 6, 5, 1, 20, 0, 1.0}, // reference beyond the maximum
        {AL_EXPONENT_DISTANCE, 2, 100, 2, 8, 0, 1.0 / 16.0},
        {AL_EXPONENT_DISTANCE_CLAMPED, 2, 4, 2, 8, 0, 1.0 / 4.0},
        {0xD009, 1, 100, 1, 50, 0, 1.0},
        {0, 1, 100, 1, 50, 0, 1.0},
    };
    for (const Case& c : cases) {
        VVAL_SourceGains g = GainsAt(0, 0, -c.distance, [&](uint32_t id) {
            vvalSourcei(id, AL_DISTANCE_MODEL, c.model);
            vvalSourcef(id, AL_REFERENCE_DISTANCE, c.reference);
            vvalSourcef(id, AL_MAX_DISTANCE, c.maxDistance);
            vvalSourcef(id, AL_ROLLOFF_FACTOR, c.rolloff);
            vvalSourcef(id, AL_MIN_GAIN, c.minGain);
            // A non-spatial source is not panned, so both channels carry the bare distance gain
            // and can be compared with the expected value directly.
            vvalSourcei(id, VVAL_NON_SPATIAL, 1);
        });
        EXPECT_NEAR(g.gains[0], c.expected, 1e-5)
            << std::hex << c.model << std::dec << " at " << c.distance;
        EXPECT_NEAR(g.gains[1], c.expected, 1e-5);
    }
}

TEST_F(Spatial, ConeListenerGainAndSourceGain) {
    // Pointing away from the listener: 180 degrees, halfway between the inner 90 and outer 270.
    VVAL_SourceGains g = GainsAt(0, 0, -10, [](uint32_t id) {
        vvalSource3f(id, AL_DIRECTION, 0, 0, -1);
        vvalSourcef(id, AL_CONE_INNER_ANGLE, 90);
        vvalSourcef(id, AL_CONE_OUTER_ANGLE, 270);
        vvalSourcef(id, AL_CONE_OUTER_GAIN, 0.2f);
        vvalSourcef(id, AL_GAIN, 0.5f);
        vvalSourcei(id, VVAL_NON_SPATIAL, 1);
    });
    // Set after the first gains were computed, so the factor of 2 shows only in the second result:
    // 0.1 * 0.25 * 2 = 0.05, where 180 degrees is past the outer angle of 60 and the outer gain
    // applies in full.
    vvalListenerf(AL_GAIN, 2.0f);
    EXPECT_NEAR(g.gains[0], 0.1 * 0.5 * 0.6, 1e-6);
    VVAL_SourceGains outside = GainsAt(0, 0, -10, [](uint32_t id) {
        vvalSource3f(id, AL_DIRECTION, 0, 0, -1);
        vvalSourcef(id, AL_CONE_INNER_ANGLE, 30);
        vvalSourcef(id, AL_CONE_OUTER_ANGLE, 60);
        vvalSourcef(id, AL_CONE_OUTER_GAIN, 0.25f);
        vvalSourcei(id, VVAL_NON_SPATIAL, 1);
    });
    EXPECT_NEAR(outside.gains[1], 0.1 * 0.25 * 2.0, 1e-6);
}

TEST_F(Spatial, DopplerShiftsPitchUnlessItsFactorIsZeroOrTheSourceIsNonSpatial) {
    // The source is at -z, so a velocity of +z moves it towards the listener and raises the pitch:
    // 343.3 / 333.3 is about 1.03.
    auto approaching = [](uint32_t id) { vvalSource3f(id, AL_VELOCITY, 0, 0, 10); };
    EXPECT_NEAR(GainsAt(0, 0, -10, approaching).dopplerPitch, 343.3 / (343.3 - 10), 1e-5);
    vvalListener3f(AL_VELOCITY, 0, 0, -10);
    EXPECT_NEAR(GainsAt(0, 0, -10).dopplerPitch, (343.3 + 10) / 343.3, 1e-5);
    // The listener must be at rest again, or its motion would add to the shift in the cases below.
    vvalListener3f(AL_VELOCITY, 0, 0, 0);
    // Faster than sound is held just below it.
    auto supersonic = [](uint32_t id) { vvalSource3f(id, AL_VELOCITY, 0, 0, 1000); };
    // A ratio of 343.3 means the divisor was held at 1, that is, the source speed was capped at
    // 342.3.
    EXPECT_NEAR(GainsAt(0, 0, -10, supersonic).dopplerPitch, 343.3, 1e-2);
    auto noDoppler = [](uint32_t id) {
        vvalSource3f(id, AL_VELOCITY, 0, 0, 10);
        vvalSourcef(id, AL_DOPPLER_FACTOR, 0);
    };
    EXPECT_FLOAT_EQ(GainsAt(0, 0, -10, noDoppler).dopplerPitch, 1.0f);
    auto nonSpatial = [](uint32_t id) {
        vvalSource3f(id, AL_VELOCITY, 0, 0, 10);
        vvalSourcei(id, VVAL_NON_SPATIAL, 1);
    };
    VVAL_SourceGains flat = GainsAt(10, 0, 0, nonSpatial);
    EXPECT_FLOAT_EQ(flat.dopplerPitch, 1.0f);
    EXPECT_NEAR(flat.gains[0], 0.1, 1e-6);
    EXPECT_NEAR(flat.gains[1], 0.1, 1e-6);
}

TEST_F(Spatial, RelativeSourcesIgnoreTheListener) {
    vvalListener3f(AL_POSITION, 100, 0, 0);
    vvalListener3f(AL_VELOCITY, 0, 0, 50);
    // Taken as a world position, x = 10 would be 90 units to the listener's left. Relative to the
    // listener it is 10 units to the right, hence 0.1 on the right channel.
    VVAL_SourceGains g =
        GainsAt(10, 0, 0, [](uint32_t id) { vvalSourcei(id, AL_SOURCE_RELATIVE, 1); });
    EXPECT_NEAR(g.gains[1], 0.1, 1e-6);
    EXPECT_FLOAT_EQ(g.dopplerPitch, 1.0f);
}

TEST_F(Spatial, WithoutPanningEveryChannelGetsTheWholeGain) {
    uint32_t id = NewSource();
    vvalSource3f(id, AL_POSITION, 10, 0, 0);
    VVAL_SourceGains g;
    // The same place with panning would leave the left channel silent, as in the test of a source
    // to the right; false gives both channels the distance gain.
    VVAL_ComputeSourceGains(Source(id), context, VVAL_ListenerFrameOf(context), device.get(), 1.0f,
                            &g, false);
    EXPECT_NEAR(g.gains[0], 0.1, 1e-6);
    EXPECT_NEAR(g.gains[1], 0.1, 1e-6);
}

TEST_F(Spatial, LayoutsByDeviceFormat) {
    struct Case {
        int32_t format;
        std::vector<int32_t> map;
    };
    const Case cases[] = {
        {AL_FORMAT_MONO16, {2}},
        {AL_FORMAT_STEREO_FLOAT32, {0, 1}},
        {AL_FORMAT_QUAD16, {0, 1, 4, 5}},
        {AL_FORMAT_51CHN32, {0, 1, 2, 3, 4, 5}},
        {AL_FORMAT_61CHN16, {0, 1, 2, 3, 6, 7, 8}},
        {AL_FORMAT_71CHN8, {0, 1, 2, 3, 4, 5, 7, 8}},
    };
    for (const Case& c : cases) {
        UseFormat(c.format);
        // The count is asserted first, so the loop below compares only entries the layout has
        // filled. Entry i of the map names the speaker that output channel i feeds.
        ASSERT_EQ(device->outputChannels, int32_t(c.map.size())) << std::hex << c.format;
        for (size_t i = 0; i < c.map.size(); ++i)
            EXPECT_EQ(device->channelMap[i], c.map[i]) << i;
    }
}

TEST_F(Spatial, PanTableRows) {
    struct Case {
        int32_t format;
        int row;
        std::vector<std::pair<int32_t, double>> speakers; // every other speaker is 0
    };
    // A full turn is 512 rows, clockwise from ahead, so row 64 is 64 * 360 / 512 = 45 degrees.
    // Neighbouring speakers share a direction as cosine and sine, which keeps the sum of their
    // squares at 1.
    const Case cases[] = {
        // Mono: the centre speaker alone, whatever the direction.
        {AL_FORMAT_MONO16, 300, {{2, 1.0}}},
        // Quad, ahead: halfway between front left (-45) and front right (45).
        {AL_FORMAT_QUAD16, 0, {{0, std::cos(kPi / 4)}, {1, std::sin(kPi / 4)}}},
        // Quad, left (row 384 = -90 degrees): between back left (-135) and front left (-45).
        {AL_FORMAT_QUAD16, 384, {{4, std::cos(kPi / 4)}, {0, std::sin(kPi / 4)}}},
        // 5.1, 64 rows right of ahead is 45 degrees: a fifth of the way from front right (30)
        // to back right (110), 15 of 80 degrees.
        {AL_FORMAT_51CHN16,
         64,
         {{1, std::cos(15.0 / 80.0 * kPi / 2)}, {5, std::sin(15.0 / 80.0 * kPi / 2)}}},
        // 7.1, behind (-180 degrees) wraps between back right (150) and back left (-150).
        {AL_FORMAT_71CHN16, 256, {{5, std::cos(kPi / 4)}, {4, std::sin(kPi / 4)}}},
    };
    for (const Case& c : cases) {
        UseFormat(c.format);
        // Starting from zeros makes the loop also check that the speakers a case doesn't name,
        // such as the subwoofer in 5.1, stay silent.
        std::vector<double> expected(9, 0.0);
        for (auto [speaker, gain] : c.speakers)
            expected[speaker] = gain;
        for (int s = 0; s < 9; ++s)
            EXPECT_NEAR(device->panTable[c.row][s], expected[s], 1e-5)
                << std::hex << c.format << std::dec << " row " << c.row << " speaker " << s;
    }
}

TEST(SpatialMaths, PanIndexAndNormalize) {
    struct Case {
        float forward, right;
        int32_t row;
    };
    // The inputs need not have unit length: (1, 1) is 45 degrees and gives row 64. No direction at
    // all falls back to row 0, ahead.
    for (Case c : {Case{1, 0, 0}, Case{0, 1, 128}, Case{-1, 0, 256}, Case{0, -1, 384},
                   Case{1, 1, 64}, Case{-1, -1, 320}, Case{1, -1, 448}, Case{0, 0, 0}})
        EXPECT_EQ(VVAL_PanIndex(c.forward, c.right), c.row) << c.forward << " " << c.right;
    float v[3] = {3, 0, 4};
    VVAL_Normalize(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    // A zero vector must come back as zeros, not as the NaN that dividing by its length would
    // give.
    float zero[3] = {0, 0, 0};
    VVAL_Normalize(zero);
    EXPECT_EQ(zero[0], 0.0f);
}

} // namespace
