// Key data and keyframes: construction, marking, and the keyframe's upward refresh.
#include "runner/sequence/sequence_keys.h"

#include <algorithm>

#include "runner/core/gc/gc.h"
#include "runner/sequence/anim_curve.h"
#include "runner/sequence/anim_curve_manager.h"
#include "runner/sequence/sequence_manager.h"
#include "runner/sequence/sequence_properties.h"
#include "runner/sequence/sequence_track.h"

// Builds the key data and keyframes of tracks, and keeps the collector and the change stamps
// informed about what they refer to. A keyframe owns an ordered channel list of keys, and a key
// may refer to a curve or, by number, to a sequence. Stored references go through a write barrier,
// and Mark pushes them again during collection.
CTrackKey::CTrackKey(int32_t type) : keyType(type) {
    kind = OBJECT_KIND_TRACK_KEY;
    if (type == SEQ_TRACK_SPRITE_FRAMES) index = 0;
    SequenceProperties_Attach(this);
    if (type == SEQ_KEY_MOMENT) AddReal("event", -1.0, 0);
}

CAnimCurve* CTrackKey::Curve() const {
    // The embedded flag decides alone: a null embedded curve gives null, without falling back to
    // the table.
    if (hasEmbeddedCurve) return embeddedCurve;
    return AnimCurveManager_Get(curveIndex);
}

void CTrackKey::SetEmbeddedCurve(CAnimCurve* curve) {
    hasEmbeddedCurve = true;
    // The table number is dropped so that the key names one curve at most.
    curveIndex = -1;
    embeddedCurve = curve;
    if (curve) GC_WriteBarrier(this, curve);
}

void CTrackKey::ClearCurve() {
    hasEmbeddedCurve = false;
    curveIndex = -1;
    embeddedCurve = nullptr;
}

bool CTrackKey::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    if (keyType == SEQ_TRACK_REAL || keyType == SEQ_TRACK_COLOUR ||
        keyType == SEQ_TRACK_AUDIO_EFFECT) {
        if (CAnimCurve* curve = AnimCurveManager_Get(curveIndex)) GC_MarkListPush(curve, false);
        if (embeddedCurve) GC_MarkListPush(embeddedCurve, false);
    }
    // Index means a sequence for this key type only; for a graphic key the same number is a
    // sprite, and looking it up here would keep an unrelated sequence alive.
    if (keyType == SEQ_TRACK_SEQUENCE)
        if (CSequence* sequence = SequenceManager_GetSequence(index))
            GC_MarkListPush(sequence, false);
    return true;
}

void KeyChannels_Set(KeyChannels& channels, int32_t channel, CTrackKey* key) {
    auto at = std::lower_bound(channels.begin(), channels.end(), channel,
                               [](const auto& entry, int32_t c) { return entry.first < c; });
    // With channels 0 and 2 present, setting 1 finds the entry of 2 and inserts before it; setting
    // 2 replaces. No write barrier is raised here; CKeyframe::SetChannels does that for the whole
    // list.
    if (at != channels.end() && at->first == channel)
        at->second = key;
    else
        channels.insert(at, {channel, key});
}

CKeyframe::CKeyframe(int32_t type) : keyType(type) {
    kind = OBJECT_KIND_KEYFRAME;
    SequenceProperties_Attach(this);
}

CTrackKey* CKeyframe::Find(int32_t channel) const {
    for (const auto& [c, key] : channels)
        if (c == channel) return key;
    return nullptr;
}

void CKeyframe::SetChannels(KeyChannels newChannels) {
    channels = std::move(newChannels);
    for (const auto& entry : channels)
        if (entry.second) GC_WriteBarrier(this, entry.second);
}

bool CKeyframe::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    for (const auto& entry : channels)
        if (entry.second) GC_MarkListPush(entry.second, false);
    return true;
}

void CKeyframe::RefreshCache() {
    // Taken before the loop, so that each part is compared with the old stamp and not with one
    // raised by an earlier channel.
    const int32_t since = changeStamp;
    const bool throughCurve = keyType == SEQ_TRACK_REAL || keyType == SEQ_TRACK_AUDIO_EFFECT;
    for (const auto& entry : channels) {
        CTrackKey* key = entry.second;
        if (!key) continue;
        CSequenceBaseClass* part = key;
        if (throughCurve) {
            part = AnimCurveManager_Get(key->curveIndex);
            if (!part) continue;
        }
        if (part->IsChangedSince(since)) changeStamp = std::max(changeStamp, part->changeStamp);
    }
}
