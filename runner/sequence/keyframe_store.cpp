// Keyframe stores: ordered insertion, the crossing search by halving, and the key at a
// position.
#include "runner/sequence/keyframe_store.h"

#include <algorithm>
#include <cfloat>

#include "runner/core/gc/gc.h"
#include "runner/sequence/sequence_properties.h"

// Keeps keyframes in a list ordered by starting frame and answers two questions about it: which
// keys a step of the head crossed, and which key covers a position. AddKeyframe keeps the order
// itself, while SetKeys takes the list as given, so its caller must sort it: the searches halve
// the list and need ascending frames. FindKeys cuts a step into at most two straight intervals by
// loop mode and hands each to FindKeysInRange. Edits stamp the store as changed, and RefreshCache
// raises that stamp to the newest among the keys.
CKeyFrameStore::CKeyFrameStore(int32_t type) : keyType(type) {
    kind = OBJECT_KIND_KEYFRAME_STORE;
    SequenceProperties_Attach(this);
}

bool CKeyFrameStore::AddKeyframe(float frame, float length, bool stretch, bool disabled,
                                 KeyChannels channels) {
    // The comparison is exact and comes before the allocation, so a refused call leaves the store
    // untouched.
    for (const CKeyframe* k : keys)
        if (k->frame == frame) return false;
    // Stops at the first key that starts later: with keys at 0, 10 and 20, a new key at 15 gets
    // index 2.
    size_t at = 0;
    while (at < keys.size() && keys[at]->frame <= frame)
        ++at;
    auto* keyframe = new CKeyframe(keyType);
    keyframe->frame = frame;
    keyframe->length = length;
    keyframe->stretch = stretch;
    keyframe->disabled = disabled;
    keyframe->SetChannels(std::move(channels));
    keys.insert(keys.begin() + std::ptrdiff_t(at), keyframe);
    GC_WriteBarrier(this, keyframe);
    keyframe->MarkChanged();
    MarkChanged();
    return true;
}

void CKeyFrameStore::SetKeys(std::vector<CKeyframe*> newKeys) {
    keys = std::move(newKeys);
    for (CKeyframe* k : keys)
        GC_WriteBarrier(this, k);
    MarkChanged();
}

namespace {

// The last index in [0, n) whose test holds, by halving from the middle; 0 when none.
template <class Test> int32_t LastWhere(int32_t n, Test test) {
    // The test must hold for a leading run of indices and fail after it. With n = 5 and a test
    // true up to 2, mid goes 2, 3, 2. Index 0 is never tested, so a result of 0 may also mean that
    // nothing passed, and callers must check that themselves.
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo) {
        if (test(mid))
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    }
    return mid;
}

} // namespace

bool CKeyFrameStore::FindKeysInRange(float a, float b, int32_t* first, int32_t* last,
                                     float direction, bool inclusive, float boundary) const {
    const auto n = int32_t(keys.size());
    if (n == 0) return false;
    const float lo = std::min(a, b), hi = std::max(a, b);
    const bool reversed = a > b;
    bool lowClosed, highClosed;
    // Each interval is closed on one side only, so a key starting exactly where two steps meet
    // isn't met as a start twice. Forward steps leave out hi, backward steps leave out lo;
    // inclusive closes that side too when it lies on the sequence's end or on 0, where no further
    // step would pick the key up.
    if (direction > 0) {
        lowClosed = true;
        highClosed = inclusive && hi == boundary;
    } else {
        highClosed = true;
        lowClosed = inclusive && lo == 0;
    }
    auto startsEarly = [&](const CKeyframe* k) {
        return highClosed ? k->frame <= hi : k->frame < hi;
    };
    auto reaches = [&](const CKeyframe* k) {
        const float end = k->frame + k->length;
        return lowClosed ? end >= lo : end > lo;
    };
    // LastWhere can't tell index 0 from no match, so the case where even the first key starts too
    // late is settled here.
    if (!startsEarly(keys.front())) return false;
    if (!keys.back()->stretch && !reaches(keys.back())) return false;
    int32_t from = LastWhere(n, [&](int32_t i) { return keys[size_t(i)]->frame <= lo; });
    // The key at or before lo counts only if it lasts until lo. With keys of length 1 at 0, 10 and
    // 20, a forward step from 12 to 25 finds index 1, which ends at 11, so from becomes 2.
    if (!reaches(keys[size_t(from)])) ++from;
    const int32_t to = LastWhere(n, [&](int32_t i) { return startsEarly(keys[size_t(i)]); });
    // Catches a step that falls between keys, and also from having moved past the last index.
    // Otherwise the pair is swapped for a backward interval, so first is the key met first.
    if (to < from) return false;
    *first = reversed ? to : from;
    *last = reversed ? from : to;
    return true;
}

bool CKeyFrameStore::FindKeys(int32_t mode, float rate, float length, float a, float b,
                              float direction, int32_t first[2], int32_t last[2], bool inclusive,
                              bool wrapped) const {
    first[0] = first[1] = last[0] = last[1] = -1;
    const float d = direction;
    if (mode == 0) return FindKeysInRange(a, b, &first[0], &last[0], d, inclusive, length);
    if (mode == 1) {
        bool found = false;
        if (d > 0) {
            if (!wrapped && a <= b)
                return FindKeysInRange(a, b, &first[0], &last[0], d, inclusive, length);
            // For length 60, a forward step from 55 to 5 becomes 55 to 60 in slot 0 and 0 to 5 in
            // slot 1. An inclusive step that arrived at the end already counted a key there, so
            // one starting at the end skips the first part.
            if (!(inclusive && a == length))
                found = FindKeysInRange(a, length, &first[0], &last[0], d, inclusive, length);
            found |= FindKeysInRange(0, b, &first[1], &last[1], d, inclusive, length);
        } else {
            if (!wrapped && b <= a)
                return FindKeysInRange(a, b, &first[0], &last[0], d, inclusive, length);
            if (!(inclusive && a == 0))
                found = FindKeysInRange(a, 0, &first[0], &last[0], d, inclusive, length);
            found |= FindKeysInRange(length, b, &first[1], &last[1], d, inclusive, length);
        }
        return found;
    }
    if (mode == 2) {
        const float step = rate > 0 ? 1.0f / rate : 0.0f;
        // At a rate of 60 the margin is 0.0165. A net move shorter than that is taken as a bounce
        // off an end, even if b lies ahead of a.
        const float margin = step * 0.99f;
        bool found = false;
        if (d > 0) {
            if (!wrapped && a <= b && !(b - a < margin))
                return FindKeysInRange(a, b, &first[0], &last[0], d, false, -1);
            // The direction is the one after the bounce, so the first part is searched with -d:
            // going forward from 3 to 2 means 3 down to 0, then 0 up to 2.
            if (!(inclusive && a <= 0))
                found = FindKeysInRange(a, 0, &first[0], &last[0], -d, false, -1);
            found |= FindKeysInRange(0, b, &first[1], &last[1], d, inclusive, length);
        } else {
            if (!wrapped && b <= a && !(a - b < margin))
                return FindKeysInRange(a, b, &first[0], &last[0], d, false, -1);
            if (!(inclusive && a >= length))
                found = FindKeysInRange(a, length, &first[0], &last[0], -d, false, -1);
            found |= FindKeysInRange(length, b, &first[1], &last[1], d, inclusive, length);
        }
        return found;
    }
    return false;
}

int32_t CKeyFrameStore::FindKeyAt(float t, float length) const {
    const auto n = int32_t(keys.size());
    if (n == 0) return -1;
    auto duration = [&](int32_t i) {
        const CKeyframe* k = keys[size_t(i)];
        if (!k->stretch) return k->length;
        // A stretched last key has no successor to end it, so it covers every later position.
        return i + 1 < n ? keys[size_t(i) + 1]->frame - k->frame : FLT_MAX;
    };
    auto covers = [&](int32_t i) {
        const CKeyframe* k = keys[size_t(i)];
        return k->frame <= t && t < k->frame + duration(i);
    };
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo) {
        if (covers(mid)) return mid;
        if (t < keys[size_t(mid)]->frame)
            hi = mid;
        else
            lo = mid;
        mid = (lo + hi) / 2;
    }
    if (covers(mid)) return mid;
    const CKeyframe* k = keys[size_t(mid)];
    // Spans leave out their end, so a last key at 50 of length 10 would miss t = 60 in a sequence
    // of length 60; this accepts it.
    if (mid == n - 1 && t == length && k->frame + duration(mid) == length) return mid;
    return -1;
}

float CKeyFrameStore::GetKeyLength(int32_t index, float end) const {
    if (index < 0 || size_t(index) >= keys.size()) return 0.0f;
    const CKeyframe* k = keys[size_t(index)];
    if (!k->stretch) return k->length;
    const float next = size_t(index) + 1 < keys.size() ? keys[size_t(index) + 1]->frame : end;
    return next - k->frame - 1.0f;
}

bool CKeyFrameStore::Mark(uint32_t* bitmap, int32_t bitCount) {
    if (!VVObjectBase::Mark(bitmap, bitCount)) return false;
    for (CKeyframe* k : keys)
        GC_MarkListPush(k, false);
    return true;
}

void CKeyFrameStore::RefreshCache() {
    const int32_t since = changeStamp;
    // IsChangedSince refreshes each key before comparing, so changes deeper down reach the store's
    // stamp as well.
    for (CKeyframe* k : keys)
        if (k->IsChangedSince(since)) changeStamp = std::max(changeStamp, k->changeStamp);
}
