// Channel rows of parameter tracks: building from keys and curves, reading, integrating.
#include "runner/sequence/sequence_channel.h"

#include <algorithm>
#include <cmath>

#include "runner/core/system/console.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/sequence_track.h"

namespace {

using Row = std::vector<ChannelPoint>;

// Turns the keys of a parameter track into rows of (time, value) points, one row per channel, and
// reads those rows at a head or integrates them over a span. The evaluators and the integral go
// through EnsureRow, which calls RebuildRow when the stored rows are out of date. The rows and
// their change stamps live on the track, so a read can modify it. A false result means there was
// nothing to read.
bool HasValues(CSequenceBaseTrack* track) {
    if (track->disabled) return false;
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    return store && store->GetCount() > 0;
}

// A colour's component for channel r: 0 alpha, 1 red, 2 green, 3 blue.
float ColourComponent(uint32_t colour, int32_t r) {
    // Alpha sits in the top byte and red in the lowest, so channel 0 shifts by 24 and channel 1 by
    // 0. The mask keeps r inside the table: channel 5 reads as channel 1.
    static const int kShift[4] = {24, 0, 8, 16};
    return float((colour >> kShift[r & 3]) & 0xFF) / 255.0f;
}

void AppendCurvePoints(Row& row, CAnimCurveChannel* channel, float frame, float span, float scale) {
    if (channel->NeedsRebuild()) channel->Rebuild();
    for (const CurveSample& s : channel->cache)
        row.push_back({frame + s.x * span, s.y * scale});
}

void RebuildRow(CSequenceBaseTrack* track, int32_t r, float L) {
    Row& row = *track->channelRows[size_t(r)];
    row.clear();
    const CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    if (!store) return;
    const bool colour = track->type == SEQ_TRACK_COLOUR;
    const float L1 = L + 1.0f;
    const auto n = store->keys.size();
    for (size_t i = 0; i < n; ++i) {
        const CKeyframe* k = store->keys[i];
        const bool last = i + 1 == n;
        CTrackKey* value = k->Find(r);
        // A colour key without channel r uses its first value, since one packed colour holds all
        // four components. Other tracks borrow the first value only when it names a curve, whose
        // own channels can then supply r.
        if (!value) {
            value = k->First();
            if (value && !colour && !value->NamesCurve()) value = nullptr;
        }
        if (!value) continue;
        if (value->NamesCurve()) {
            CAnimCurve* curve = value->Curve();
            if (!curve) {
                DebugConsole->Output("Could not find anim curve.\n");
                continue;
            }
            float span = float(int32_t(k->length));
            // A stretched key's curve is spread up to the next key. With the next key on the same
            // frame, the key's own length stays in use.
            if (k->stretch && !last) {
                const auto next = float(int32_t(store->keys[i + 1]->frame - k->frame));
                if (next > 0) span = next;
            } else if (k->stretch) {
                // The last stretched key runs to L + 1: with L = 60 and a key at 50 the span is
                // 11.
                if (L1 <= 0) continue;
                span = float(int32_t(L1 - k->frame));
            }
            if (curve->channels.empty()) continue;
            // A curve with fewer channels than the track repeats its last one.
            CAnimCurveChannel* channel =
                curve->channels[std::min(size_t(r), curve->channels.size() - 1)];
            AppendCurvePoints(row, channel, k->frame, span, colour ? 1.0f / 255.0f : 1.0f);
            continue;
        }
        const float v = colour ? ColourComponent(value->colour, r) : value->value;
        row.push_back({k->frame, v});
        // A held value gets a second point at its end, and for colours one frame earlier. With
        // keys at 10 and 20, a real value is held to 20 and then jumps, while a colour is held to
        // 19 and a linear track blends during the last frame.
        const float less = colour ? 1.0f : 0.0f;
        if (!k->stretch) {
            if (k->length > 1) row.push_back({k->frame + k->length - less, v});
        } else if (!last) {
            const float next = store->keys[i + 1]->frame;
            if (next > k->frame + 1) row.push_back({next - less, v});
        } else if (L1 - k->frame > 1) {
            row.push_back({L1, v});
        }
    }
}

// Brings row c up to date; the row, or null when it cannot be built.
Row* EnsureRow(CSequenceBaseTrack* track, int32_t c, float L) {
    if (c < 0) return nullptr;
    CKeyFrameStore* store = SequenceTrack_GetKeyframeStore(track);
    bool rebuild = size_t(c) >= track->channelRows.size() || !track->channelRows[size_t(c)] ||
                   track->channelRows[size_t(c)]->empty();
    // The key store is compared with the track's stamp once per value of the global counter, which
    // keeps repeated reads between changes cheap.
    if (track->checkedCounter != SequenceChangeCounter) {
        if (store && store->IsChangedSince(track->changeStamp)) rebuild = true;
        track->checkedCounter = SequenceChangeCounter;
    }
    if (rebuild) {
        if (size_t(c) >= track->channelRows.size()) track->channelRows.resize(size_t(c) + 1);
        track->channelRows[size_t(c)].emplace();
        // Every existing row is rebuilt, not only row c, because all rows share one changeStamp.
        // Once it is raised, a row left out would no longer be noticed as stale.
        for (size_t r = 0; r < track->channelRows.size(); ++r)
            if (track->channelRows[r]) RebuildRow(track, int32_t(r), L);
        if (store) track->changeStamp = std::max(track->changeStamp, store->changeStamp);
        track->checkedCounter = SequenceChangeCounter;
    }
    return &*track->channelRows[size_t(c)];
}

} // namespace

bool SequenceTrack_EvaluateChannel(CSequenceBaseTrack* track, int32_t channel, float t, float L,
                                   float* out) {
    if (!track || !HasValues(track)) return false;
    const Row* row = EnsureRow(track, channel, L);
    if (!row || row->empty()) return false;
    const auto n = int32_t(row->size());
    const Row& p = *row;
    if (t < p.front().x) return *out = p.front().value, true;
    if (t > p.back().x) return *out = p.back().value, true;
    // Binary search for the last point with x <= t; lo satisfies that throughout and hi is
    // exclusive. For points at 0, 10, 20 and t = 12, mid goes 1, 2, 1 and stops on the point at
    // 10. Of points sharing one x the last wins.
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo) {
        if (p[size_t(mid)].x <= t)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    const ChannelPoint& a = p[size_t(mid)];
    if (track->interpolation != 0 && mid + 1 < n) {
        const ChannelPoint& b = p[size_t(mid) + 1];
        const float g = b.x - a.x > 0 ? (t - a.x) / (b.x - a.x) : 0.0f;
        *out = (1 - g) * a.value + g * b.value;
    } else {
        *out = a.value;
    }
    return true;
}

bool SequenceTrack_EvaluateEffectChannel(CSequenceBaseTrack* track, int32_t channel, float t,
                                         float L, double defaultValue, bool integer, double* out) {
    if (!track || track->disabled || !HasValues(track)) return false;
    const Row* row = EnsureRow(track, channel, L);
    if (!row || row->empty()) return false;
    const Row& p = *row;
    const bool linear = track->interpolation != 0 && channel != 0;
    double value;
    if (t < p.front().x) {
        const float first = p.front().x;
        // A linear parameter ramps from its default at time 0 to the first point. Default 0.5,
        // first point (10, 1) and t = 4 give 0.7; a stepped one keeps the default until the point
        // is reached.
        const double g = linear && first > 0 ? double(std::max(t, 0.0f)) / first : 0.0;
        value = (1 - g) * defaultValue + g * p.front().value;
    } else {
        const auto n = int32_t(p.size());
        int32_t lo = 0, hi = n, mid = n / 2;
        while (mid != lo) {
            if (p[size_t(mid)].x <= t)
                lo = mid;
            else
                hi = mid;
            mid = (lo + hi) / 2;
        }
        const ChannelPoint& a = p[size_t(mid)];
        value = a.value;
        if (linear && mid + 1 < n) {
            const ChannelPoint& b = p[size_t(mid) + 1];
            const double g = b.x - a.x > 0 ? double(t - a.x) / (b.x - a.x) : 0.0;
            value = (1 - g) * a.value + g * b.value;
        }
    }
    *out = integer ? std::round(value) : value;
    return true;
}

bool SequenceTrack_EvaluateValue(CSequenceBaseTrack* track, int32_t channel, float t, float L,
                                 float* out) {
    if (!track || track->disabled) return false;
    return SequenceTrack_EvaluateChannel(track, channel, t, L, out);
}

bool SequenceTrack_EvaluateColour(CSequenceBaseTrack* track, float t, float L, uint32_t* colour) {
    float v[4];
    for (int32_t c = 0; c < 4; ++c)
        if (!SequenceTrack_EvaluateValue(track, c, t, L, &v[c])) return false;
    uint32_t byte[4];
    // Truncation comes before the range test, so 0.5 becomes 127, and a product of -0.4 becomes 0
    // rather than 255.
    for (int32_t c = 0; c < 4; ++c) {
        // A product outside 0..255 (a negative one included) becomes 255.
        const double scaled = std::trunc(double(v[c]) * 255.0);
        byte[c] = scaled >= 0 && scaled <= 255 ? uint32_t(scaled) : 255u;
    }
    *colour = byte[1] | byte[2] << 8 | byte[3] << 16 | byte[0] << 24;
    return true;
}

bool SequenceTrack_IntegrateChannel(CSequenceBaseTrack* track, int32_t channel, float a, float b,
                                    float* out) {
    if (!track || !HasValues(track)) return false;
    const Row* row = EnsureRow(track, channel, 0.0f);
    if (!row || row->empty()) return false;
    // An empty or reversed span succeeds with 0. A negative total is also returned as 0 at the
    // end.
    if (b - a <= 0) return *out = 0, true;
    const Row& p = *row;
    if (p.size() == 1) return *out = (b - a) * p.front().value, true;
    const bool linear = track->interpolation != 0;
    double total = 0;
    // Before the first point and after the last the value is held.
    auto held = [&](float from, float to, float v) {
        if (to > from) total += double(to - from) * v;
    };
    held(a, std::min(b, p.front().x), p.front().value);
    for (size_t i = 0; i + 1 < p.size(); ++i) {
        const float x0 = p[i].x, x1 = p[i + 1].x;
        const float from = std::max(a, x0), to = std::min(b, x1);
        if (to <= from) continue;
        const float l = to - from, o = from - x0;
        // Exact area of the segment's overlap with a..b: k is the slope, o the offset into the
        // segment, l the overlap. Points (0, 0) and (10, 10) from 2 to 6 give 8 + 2 * 4 = 16. A
        // stepped track has slope 0.
        const float k = linear && x1 - x0 > 0 ? (p[i + 1].value - p[i].value) / (x1 - x0) : 0.0f;
        total += double(k) * l * l / 2 + (double(p[i].value) + double(k) * o) * l;
    }
    held(std::max(a, p.back().x), b, p.back().value);
    *out = total < 0 ? 0.0f : float(total);
    return true;
}
