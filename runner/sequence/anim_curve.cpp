// The three curve classes: construction, children stored through the write barrier, marking,
// and the upward refresh of change stamps.
#include "runner/sequence/anim_curve.h"

#include <algorithm>

#include "runner/core/gc/gc.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/anim_curve_properties.h"

// Builds curves, channels and points as script objects and keeps their child lists, collector
// links and change stamps in step. Each constructor sets the kind tag and then attaches the
// class's shared prototype. Children are stored first and then reported through the write barrier,
// and marking pushes the same children. A channel's samples are dropped when its list or settings
// change, while a curve has no samples and only lifts its stamp to that of its changed channels.
CCurvePoint::CCurvePoint() {
    kind = OBJECT_KIND_CURVE_POINT;
    AnimCurveProperties_Attach(this);
}

CAnimCurveChannel::CAnimCurveChannel() {
    kind = OBJECT_KIND_ANIMCURVE_CHANNEL;
    AnimCurveProperties_Attach(this);
}

void CAnimCurveChannel::AddPoint(CCurvePoint* point) {
    points.push_back(point);
    GC_WriteBarrier(this, point);
    // Emptying the cache alone forces a rebuild at the next evaluation, so an added point is
    // sampled even if its stamp is no newer than cacheStamp.
    cache.clear();
}

void CAnimCurveChannel::SetPoints(std::vector<CCurvePoint*> newPoints) {
    points = std::move(newPoints);
    for (CCurvePoint* point : points)
        GC_WriteBarrier(this, point);
    SettingsChanged();
}

void CAnimCurveChannel::SettingsChanged() {
    cache.clear();
    MarkChanged();
}

bool CAnimCurveChannel::Mark(uint32_t* bitmap, int32_t bitCount) {
    // Children are pushed only when the base call returns true; false goes straight back to the
    // caller.
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    for (CCurvePoint* point : points)
        GC_MarkListPush(point, false);
    return true;
}

bool CAnimCurveChannel::PointsChangedSinceCache() {
    return std::any_of(points.begin(), points.end(),
                       [this](CCurvePoint* point) { return point->IsChangedSince(cacheStamp); });
}

void CAnimCurveChannel::RefreshCache() {
    if (PointsChangedSinceCache()) Rebuild();
}

CAnimCurve::CAnimCurve() {
    kind = OBJECT_KIND_ANIMCURVE;
    AnimCurveProperties_Attach(this);
}

void CAnimCurve::AddChannel(CAnimCurveChannel* channel) {
    channels.push_back(channel);
    GC_WriteBarrier(this, channel);
}

void CAnimCurve::SetChannels(std::vector<CAnimCurveChannel*> newChannels) {
    channels = std::move(newChannels);
    for (CAnimCurveChannel* channel : channels)
        GC_WriteBarrier(this, channel);
    IsChangedSince(changeStamp);
    MarkChanged();
}

bool CAnimCurve::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    for (CAnimCurveChannel* channel : channels)
        GC_MarkListPush(channel, false);
    return true;
}

void CAnimCurve::PreFree() {
    AnimCurveManager_Remove(this);
    CSequenceBaseClass::PreFree();
}

void CAnimCurve::RefreshCache() {
    // Channels are compared with the stamp the curve had on entry, and the maximum makes their
    // order irrelevant: from 5, channels changed at 9 and 7 leave 9.
    const int32_t since = changeStamp;
    for (CAnimCurveChannel* channel : channels)
        if (channel->IsChangedSince(since))
            changeStamp = std::max(changeStamp, channel->changeStamp);
}
