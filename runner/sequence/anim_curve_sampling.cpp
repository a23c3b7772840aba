// The samplers of smooth (centripetal Catmull-Rom) and bezier channels. Both end the cache with
// the last point exactly; smooth samples never step back in x, bezier ones are taken as they fall.
#include "runner/sequence/anim_curve.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "runner/core/system/console.h"

namespace {

// Turns a channel's points into the list of samples that evaluation searches. The caller empties
// the cache first; each sampler then walks the segments between neighbouring points, appends
// samples from each segment's start up to but not including its end, and closes with the last
// point. The smooth sampler works on a shared scratch copy with scaled values and scales its
// results back, while the bezier sampler reads the points directly.
struct Pair {
    float x;
    float y;
};

// The points with their values scaled into 0..1, the first and last repeated at the ends. One
// buffer for the process, grown and never shrunk.
std::vector<Pair> g_scratch;

// The knot gap between two pairs: the square root of their distance.
double KnotGap(const Pair& a, const Pair& b) {
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    float squared = dx * dx + dy * dy;
    // Coinciding pairs would give a gap of 0 and divisions by zero in the blends. The floor of
    // 0.0001 gives a gap of 0.1 instead, and the repeated end points depend on it.
    if (squared == 0.0f) squared = 0.0001f;
    return std::pow(std::sqrt(double(squared)), 0.5);
}

// wa·a + wb·b in double, rounded to single precision.
Pair Blend(double wa, const Pair& a, double wb, const Pair& b) {
    return {float(wa * a.x + wb * b.x), float(wa * a.y + wb * b.y)};
}

void AppendLastPoint(CAnimCurveChannel* channel) {
    const CCurvePoint* last = channel->points.back();
    channel->cache.push_back({last->posx, last->value});
}

} // namespace

void AnimCurve_EvaluateCatmullRom(CAnimCurveChannel* channel) {
    const std::vector<CCurvePoint*>& points = channel->points;
    const size_t n = points.size();
    if (n < 2) {
        RunnerConsole->Output(
            "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    // Entries beyond n + 1 may be left over from a longer channel; they are not read.
    if (g_scratch.size() < n + 2) g_scratch.resize(n + 2);
    float lowest = FLT_MAX, highest = -FLT_MAX;
    for (const CCurvePoint* point : points) {
        lowest = std::min(lowest, point->value);
        highest = std::max(highest, point->value);
    }
    const float range = highest - lowest;
    // A wide value range would otherwise outweigh x in the knot distances. Values from 10 to 30
    // give offset 10 and scale 20, so 20 becomes 0.5; a range of 1 or less is only shifted.
    const float scale = range > 1.0f ? range : 1.0f;
    const float offset = lowest;
    for (size_t k = 0; k < n; ++k)
        g_scratch[k + 1] = {points[k]->posx, (points[k]->value - offset) / scale};
    // The repeated ends supply the outer neighbours that the first and last segments lack.
    g_scratch[0] = g_scratch[1];
    g_scratch[n + 1] = g_scratch[n];

    const int32_t iterations = channel->iterations;
    for (size_t s = 0; s + 1 < n; ++s) {
        const Pair& p0 = g_scratch[s];
        const Pair& p1 = g_scratch[s + 1];
        const Pair& p2 = g_scratch[s + 2];
        const Pair& p3 = g_scratch[s + 3];
        // The knot of p0 is 0 and therefore does not appear in the blends below.
        const double t1 = KnotGap(p0, p1);
        const double t2 = t1 + KnotGap(p1, p2);
        const double t3 = t2 + KnotGap(p2, p3);
        float previousX = p1.x;
        for (int32_t j = 0; j < iterations; ++j) {
            // t starts at p1 and stops short of p2, which the next segment or the closing point
            // supplies. Three points at 16 iterations give 2 * 16 + 1 = 33 samples.
            const double t = t1 + j * (t2 - t1) / iterations;
            const Pair a1 = Blend((t1 - t) / t1, p0, t / t1, p1);
            const Pair a2 = Blend((t2 - t) / (t2 - t1), p1, (t - t1) / (t2 - t1), p2);
            const Pair a3 = Blend((t3 - t) / (t3 - t2), p2, (t - t2) / (t3 - t2), p3);
            const Pair b1 = Blend((t2 - t) / t2, a1, t / t2, a2);
            const Pair b2 = Blend((t3 - t) / (t3 - t1), a2, (t - t1) / (t3 - t1), a3);
            const Pair c = Blend((t2 - t) / (t2 - t1), b1, (t - t1) / (t2 - t1), b2);
            // Holding x between the previous sample and p2 keeps the cache in the rising order
            // that the binary search expects, given points that rise in x.
            const float x = std::min(std::max(c.x, previousX), p2.x);
            previousX = x;
            channel->cache.push_back({x, c.y * scale + offset});
        }
    }
    AppendLastPoint(channel);
}

void AnimCurve_EvaluateBezier(CAnimCurveChannel* channel) {
    const std::vector<CCurvePoint*>& points = channel->points;
    if (points.size() < 2) {
        RunnerConsole->Output(
            "Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        return;
    }
    // Widened before doubling so that a large iterations value cannot overflow. The default 16
    // gives 32 steps of 0.03125.
    const int64_t steps = 2 * int64_t(channel->iterations);
    const float dt = steps > 0 ? 1.0f / float(steps) : 0.0f;
    for (size_t s = 0; s + 1 < points.size(); ++s) {
        const CCurvePoint& a = *points[s];
        const CCurvePoint& b = *points[s + 1];
        const Pair q0 = {a.posx, a.value};
        // The handles are offsets, so adding them to their own point gives the absolute control
        // points.
        const Pair q1 = {q0.x + a.outHandleX, q0.y + a.outHandleY};
        const Pair q2 = {b.posx + b.inHandleX, b.value + b.inHandleY};
        const Pair q3 = {b.posx, b.value};
        for (int64_t j = 0; j < steps; ++j) {
            const float t = float(j) * dt;
            const float u = 1.0f - t;
            const float uu = u * u, tt = t * t;
            // These are the cubic weights without the factor 3 of the two middle terms, which is
            // applied below. At t = 0.5 each is 0.125, and 0.125 * (1 + 3 + 3 + 1) = 1.
            const float w1 = uu * t, w0 = uu * u, w2 = u * tt, w3 = tt * t;
            const float x = 3.0f * q1.x * w1 + q0.x * w0 + 3.0f * q2.x * w2 + q3.x * w3;
            const float y = 3.0f * q1.y * w1 + q0.y * w0 + 3.0f * q2.y * w2 + q3.y * w3;
            channel->cache.push_back({x, y});
        }
    }
    AppendLastPoint(channel);
}
