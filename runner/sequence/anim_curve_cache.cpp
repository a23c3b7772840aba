// A channel's cache of sampled points: when it is rebuilt, how it is filled, and the evaluation
// that searches it.
#include "runner/sequence/anim_curve.h"

#include <algorithm>

bool CAnimCurveChannel::NeedsRebuild() {
    if (cache.empty()) return true;
    if (refreshStamp >= SequenceChangeCounter) return false;
    const bool changed = PointsChangedSinceCache();
    refreshStamp = SequenceChangeCounter;
    return changed;
}

void CAnimCurveChannel::Rebuild() {
    cache.clear();
    if (type == ANIMCURVE_SMOOTH) {
        AnimCurve_EvaluateCatmullRom(this);
    } else if (type == ANIMCURVE_BEZIER) {
        AnimCurve_EvaluateBezier(this);
    } else {
        for (const CCurvePoint* point : points)
            cache.push_back({point->posx, point->value});
    }
    // The stamp a point gets when it next changes is above every stamp here, so that change is
    // seen however the channel's own stamp moves meanwhile.
    for (const CCurvePoint* point : points)
        cacheStamp = std::max(cacheStamp, point->changeStamp);
    changeStamp = std::max(changeStamp, cacheStamp);
}

float AnimCurve_Evaluate(CAnimCurveChannel* channel, float x) {
    if (channel->NeedsRebuild()) channel->Rebuild();
    const std::vector<CurveSample>& cache = channel->cache;
    if (cache.empty()) return 0.0f;
    if (cache.size() == 1) return cache[0].y;
    if (x < 0.0f)
        x = 0.0f;
    else if (x > 1.0f)
        x = 1.0f;
    // The cache is taken to rise in x; the search ends on the segment (mid, mid + 1).
    size_t lo = 0, hi = cache.size() - 1, mid = hi / 2;
    while (mid != lo) {
        if (cache[mid].x <= x)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    const CurveSample& a = cache[mid];
    const CurveSample& b = cache[mid + 1];
    if (a.x == b.x) return a.y;
    return (x - a.x) / (b.x - a.x) * (b.y - a.y) + a.y;
}
