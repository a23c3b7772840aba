// CTimeLine: looking moments up by time, and adding, replacing and clearing them.
#include "runner/run/events/timeline.h"

#include <cstdint>

#include "runner/run/events/event.h"

// Moments live in two parallel arrays, times and events, which lookups scan in time order and
// edits shift together. An event slot holds either an owned CEvent or a script index packed into
// the pointer, so a slot is released through the tag test here before it is overwritten.
bool CMomentEvents::ReleaseElement(int64_t index) {
    if (!Holds(index)) return false;
    if (!Moment_IsScriptRef(items[index])) delete items[index];
    items[index] = nullptr;
    return true;
}

// Script 5 is stored as 11. Aligned CEvent pointers are even, so the low bit tells the two apart,
// and null reads as no script.
CEvent* Moment_ScriptRef(int32_t script) {
    return reinterpret_cast<CEvent*>(static_cast<uintptr_t>(script) * 2 + 1);
}

bool Moment_IsScriptRef(const CEvent* entry) {
    return (reinterpret_cast<uintptr_t>(entry) & 1) != 0;
}

int32_t Moment_ScriptIndex(const CEvent* entry) {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(entry) / 2);
}

void CTimeLine::Clear() {
    events.Clear();
    times.clear();
}

int32_t CTimeLine::FindMoment(int32_t time) const {
    for (size_t k = 0; k < times.size(); ++k)
        if (times[k] == time) return static_cast<int32_t>(k);
    return -1;
}

void CTimeLine::InsertMoment(int32_t time, int32_t script) {
    int32_t after = static_cast<int32_t>(times.size()) - 1;
    // With times 10, 20 and 30, inserting 25 stops at index 1 and puts the moment at 2.
    while (after >= 0 && times[after] > time)
        --after;
    if (after >= 0 && times[after] == time) return;
    const int32_t at = after + 1;
    times.insert(times.begin() + at, time);
    const int64_t n = events.length;
    events.SetLength(n + 1);
    // Runs from the top down so that no entry is overwritten before it has been moved.
    for (int64_t k = n; k > at; --k)
        events[k] = events[k - 1];
    events[at] = Moment_ScriptRef(script);
}

void CTimeLine::SetMomentScript(int32_t time, int32_t script) {
    const int32_t k = FindMoment(time);
    if (k < 0 || k >= events.length) return;
    events.ReleaseElement(k);
    events[k] = Moment_ScriptRef(script);
}

void CTimeLine::ClearMoment(int32_t time) {
    const int32_t n = MomentCount();
    if (n == 0) return;
    int32_t k = FirstMomentAtOrAfter(static_cast<float>(time));
    // A time above the last gives k = n; the clamp keeps the read below in range, and the
    // comparison then rejects it.
    if (k >= n) k = n - 1;
    if (times[k] != time) return;
    events.ReleaseElement(k);
    for (int32_t i = k; i + 1 < n; ++i) {
        events[i] = events[i + 1];
        times[i] = times[i + 1];
    }
    // The last entry has moved down, so its old slot must let go of it or two slots would own one
    // event.
    events[n - 1] = nullptr;
}

int32_t CTimeLine::MomentTime(int32_t k) const {
    return k >= 0 && k < static_cast<int32_t>(times.size()) ? times[k] : 0;
}

CEvent* CTimeLine::GetMomentEvent(int32_t k) const {
    return k >= 0 && k < events.length ? events.items[k] : nullptr;
}

int32_t CTimeLine::FirstMomentAtOrAfter(float t) const {
    const int32_t n = MomentCount();
    for (int32_t k = 0; k < n; ++k)
        if (static_cast<float>(times[k]) >= t) return k;
    return n;
}

int32_t CTimeLine::LastMomentAtOrBefore(float t) const {
    for (int32_t k = MomentCount() - 1; k >= 0; --k)
        if (static_cast<float>(times[k]) <= t) return k;
    return -1;
}
