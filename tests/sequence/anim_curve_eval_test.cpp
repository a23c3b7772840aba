// Evaluation of curve channels: linear, smooth and bezier channels of a loaded file against an
// independent Python reference, the cases the sampling leaves open (too few points, no
// iterations, equal x), and caches that follow changes of points, type and iterations.
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "tests/sequence/curve_game.h"
#include "tests/support/python_run.h"

#include <cstdio>
#include <sstream>

namespace {

class AnimCurveEvalTest : public CurveGameTest {
  protected:
    void SetUp() override {
        CurveGameTest::SetUp();
        // A game, so that curves live in the collector's object container.
        Load(datafile::DataFileWriter());
    }

    // A channel of the points, made in memory.
    static CAnimCurveChannel* Channel(int32_t type, std::vector<std::pair<float, float>> points,
                                      int32_t iterations = ANIMCURVE_DEFAULT_ITERATIONS) {
        auto* channel = new CAnimCurveChannel();
        channel->type = type;
        channel->iterations = iterations;
        for (auto [x, y] : points) {
            auto* point = new CCurvePoint();
            point->posx = x;
            point->value = y;
            channel->AddPoint(point);
        }
        return channel;
    }
};

std::string Float(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(v));
    return text;
}

// The reference's JSON for the channels and positions.
std::string ReferenceSpec(const std::vector<datafile::CurveChannelRecord>& channels,
                          const std::vector<double>& xs) {
    std::ostringstream json;
    json << "{\"channels\": [";
    for (size_t c = 0; c < channels.size(); ++c) {
        json << (c ? ", " : "") << "{\"type\": " << channels[c].type
             << ", \"iterations\": " << channels[c].iterations << ", \"points\": [";
        for (size_t k = 0; k < channels[c].points.size(); ++k) {
            const datafile::CurvePointRecord& p = channels[c].points[k];
            json << (k ? ", " : "") << "[" << Float(p.x) << ", " << Float(p.value) << ", "
                 << Float(p.inHandleX) << ", " << Float(p.inHandleY) << ", " << Float(p.outHandleX)
                 << ", " << Float(p.outHandleY) << "]";
        }
        json << "]}";
    }
    json << "], \"xs\": [";
    for (size_t i = 0; i < xs.size(); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", xs[i]);
        json << (i ? ", " : "") << text;
    }
    json << "]}";
    return json.str();
}

TEST_F(AnimCurveEvalTest, ChannelsOfAFileMatchTheReferenceInsideAndOutsideZeroToOne) {
    datafile::DataFileWriter writer;
    CurveGame_AddGameCurves(writer);
    std::vector<datafile::CurveChannelRecord> channels;
    for (const auto& curve : writer.AnimCurves())
        channels.push_back(curve->channels[0]);
    // A bezier channel whose handles pull the middle point's segments out of line.
    datafile::CurveChannelRecord bezier =
        CurveGame_Channel(ANIMCURVE_BEZIER, 4, {{0, 0}, {0.4f, 2}, {1, -1}});
    bezier.points[0].outHandleX = 0.1f;
    bezier.points[0].outHandleY = 1.5f;
    bezier.points[1].inHandleX = -0.15f;
    bezier.points[1].inHandleY = 0.25f;
    bezier.points[1].outHandleX = 0.2f;
    bezier.points[1].outHandleY = -0.5f;
    bezier.points[2].inHandleX = -0.3f;
    channels.push_back(bezier);
    // Smooth with an odd number of samples and values spanning less than 1; and with values
    // spanning 40, so they are scaled down for sampling.
    channels.push_back(CurveGame_Channel(ANIMCURVE_SMOOTH, 3,
                                         {{0, 0.2f}, {0.1f, 0.9f}, {0.6f, 0.3f}, {1, 0.25f}}));
    channels.push_back(
        CurveGame_Channel(ANIMCURVE_SMOOTH, 7, {{0.2f, -10}, {0.3f, 30}, {0.9f, 5}}));
    for (size_t c = writer.AnimCurves().size(); c < channels.size(); ++c) {
        datafile::AnimCurveRecord curve;
        curve.channels.push_back(channels[c]);
        writer.AddAnimCurve(curve);
    }
    Load(writer);

    std::vector<double> xs = {-2, -0.01, 0.1, 0.25, 0.35, 0.65, 0.7, 0.75, 0.85, 1, 1.5, 0.3};
    for (int32_t i = 0; i <= 64; ++i)
        xs.push_back(i / 64.0);
    std::string output, error;
    ASSERT_TRUE(Python_Run(TEST_SOURCE_DIR "/anim_curve_reference.py",
                           {ReferenceSpec(channels, xs)}, &output, &error))
        << error;
    std::istringstream lines(output);
    for (size_t c = 0; c < channels.size(); ++c) {
        size_t cacheSize = 0;
        ASSERT_TRUE(lines >> cacheSize) << output;
        VVObjectBase* channel = ChannelOf(int32_t(c), 0);
        ASSERT_NE(channel, nullptr) << c;
        for (double x : xs) {
            std::string want;
            lines >> want;
            const double got = Number("animcurve_channel_evaluate",
                                      TV(VALUE_OBJECT, reinterpret_cast<uint64_t>(channel)), x);
            EXPECT_EQ(got, std::strtod(want.c_str(), nullptr)) << "curve " << c << " at " << x;
        }
        EXPECT_EQ(static_cast<CAnimCurveChannel*>(channel)->cache.size(), cacheSize) << c;
    }
    EXPECT_EQ(TakeError(), "");
}

TEST_F(AnimCurveEvalTest, LinearChannelsClampTheInputAndExtendTheEndSegments) {
    struct Case {
        std::vector<std::pair<float, float>> points;
        float x;
        float want;
    };
    const Case cases[] = {
        {{{0, 0}, {1, 10}}, 0.5f, 5},
        {{{0, 0}, {1, 10}}, -3, 0},
        {{{0, 0}, {1, 10}}, 7, 10},
        // The input is clamped to 0..1 before the first or last segment is extended.
        {{{0.25f, 1}, {0.75f, 3}}, 0, 0},
        {{{0.25f, 1}, {0.75f, 3}}, 1, 4},
        // A search that ends between two entries at one x gives the left entry's value...
        {{{0, 1}, {1, 2}, {1, 5}}, 1, 2},
        {{{0.5f, 3}, {0.5f, 8}, {1, 9}}, 0.2f, 3},
        // ... but it ends on the last entry at or before x where it can.
        {{{0, 1}, {0.5f, 2}, {0.5f, 7}, {1, 9}}, 0.5f, 7},
        {{{0, 1}, {0.5f, 2}, {0.5f, 7}, {1, 9}}, 0.75f, 8},
        // No points give 0, one point its value wherever it is.
        {{}, 0.5f, 0},
        {{{0.9f, 6}}, 0.1f, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnimCurve_Evaluate(Channel(ANIMCURVE_LINEAR, c.points), c.x), c.want)
            << c.points.size() << " points at " << c.x;
    // Any type but smooth and bezier is linear.
    EXPECT_EQ(AnimCurve_Evaluate(Channel(9, {{0, 0}, {1, 10}}), 0.25f), 2.5f);
}

TEST_F(AnimCurveEvalTest, SampledChannelsHoldTheirSampleCountsAndEndOnTheLastPoint) {
    CAnimCurveChannel* smooth = Channel(ANIMCURVE_SMOOTH, {{0, 0}, {0.5f, 1}, {1, 0.2f}});
    AnimCurve_Evaluate(smooth, 0.5f);
    ASSERT_EQ(smooth->cache.size(), 33u);
    for (size_t i = 1; i < smooth->cache.size(); ++i) {
        EXPECT_GE(smooth->cache[i].x, smooth->cache[i - 1].x) << i;
        // Samples of the first segment (0 to 15) stay at or before its end point.
        EXPECT_LE(smooth->cache[i].x, i < 16 ? 0.5f : 1.0f) << i;
    }
    EXPECT_EQ(smooth->cache.back().x, 1.0f);
    EXPECT_EQ(smooth->cache.back().y, 0.2f);

    CAnimCurveChannel* bezier = Channel(ANIMCURVE_BEZIER, {{0, 3}, {1, 5}});
    EXPECT_EQ(AnimCurve_Evaluate(bezier, 1), 5.0f);
    EXPECT_EQ(bezier->cache.size(), 33u);

    // Without iterations only the last point is left.
    CAnimCurveChannel* none = Channel(ANIMCURVE_SMOOTH, {{0, 3}, {1, 5}}, 0);
    EXPECT_EQ(AnimCurve_Evaluate(none, 0), 5.0f);
    EXPECT_EQ(none->cache.size(), 1u);
    EXPECT_EQ(console.text, "");
}

TEST_F(AnimCurveEvalTest, SmoothAndBezierChannelsNeedTwoPoints) {
    const char* smoothLine =
        "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n";
    const char* bezierLine =
        "Cannot evaluate bezier animation curve, a minimum of 2 points is required\n";
    CAnimCurveChannel* smooth = Channel(ANIMCURVE_SMOOTH, {{0.5f, 4}});
    CAnimCurveChannel* bezier = Channel(ANIMCURVE_BEZIER, {});
    EXPECT_EQ(AnimCurve_Evaluate(smooth, 0.5f), 0.0f);
    EXPECT_EQ(AnimCurve_Evaluate(bezier, 0.5f), 0.0f);
    EXPECT_EQ(console.text, std::string(smoothLine) + bezierLine);
    console.text.clear();
    // The cache stays empty, so every evaluation samples again and says so again.
    AnimCurve_Evaluate(smooth, 0.5f);
    EXPECT_EQ(console.text, smoothLine);
}

TEST_F(AnimCurveEvalTest, CachesFollowChangesOfPointsTypeAndIterations) {
    CAnimCurveChannel* channel = Channel(ANIMCURVE_LINEAR, {{0, 0}, {1, 10}});
    CCurvePoint* end = channel->points[1];
    EXPECT_EQ(AnimCurve_Evaluate(channel, 0.5f), 5.0f);

    // A point written at once after an evaluation is seen.
    Write(end, "value", Real(20));
    EXPECT_EQ(AnimCurve_Evaluate(channel, 0.5f), 10.0f);
    // So is one whose channel changed after it.
    Write(end, "posx", Real(0.5));
    Write(channel, "name", Str("renamed"));
    EXPECT_EQ(AnimCurve_Evaluate(channel, 0.25f), 10.0f);
    // Nothing changed: the cache is kept as it is.
    const CurveSample* samples = channel->cache.data();
    EXPECT_EQ(AnimCurve_Evaluate(channel, 0.25f), 10.0f);
    EXPECT_EQ(channel->cache.data(), samples);

    Write(channel, "type", Real(ANIMCURVE_BEZIER));
    EXPECT_TRUE(channel->cache.empty());
    AnimCurve_Evaluate(channel, 0.25f);
    EXPECT_EQ(channel->cache.size(), 33u);
    Write(channel, "iterations", Real(2.9));
    EXPECT_EQ(channel->iterations, 2);
    AnimCurve_Evaluate(channel, 0.25f);
    EXPECT_EQ(channel->cache.size(), 5u);
    EXPECT_EQ(TakeError(), "");
}

TEST_F(AnimCurveEvalTest, ACurveSeesTheChangesOfItsPoints) {
    CAnimCurve* curve = AnimCurveManager_Add();
    CAnimCurveChannel* channel = Channel(ANIMCURVE_LINEAR, {{0, 0}, {1, 1}});
    curve->SetChannels({channel});
    const int32_t stamp = curve->changeStamp;
    EXPECT_FALSE(curve->IsChangedSince(stamp));
    Write(channel->points[0], "posx", Real(0.5));
    EXPECT_TRUE(curve->IsChangedSince(stamp));
    EXPECT_FALSE(curve->IsChangedSince(curve->changeStamp));
}

} // namespace
