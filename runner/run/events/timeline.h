// CTimeLine: a timeline's moments, each a time and an event or a script reference, kept in
// increasing time order.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/util/c_array.h"

class CEvent;
class CWadChunk;

// The moment entries: a CEvent the timeline owns, or a script reference (script index × 2 + 1)
// that is never deleted.
class CMomentEvents : public cArray<CEvent*> {
  public:
    ~CMomentEvents() override { Clear(); }
    bool ReleaseElement(int64_t index) override;
};

// A script reference in a moment slot.
CEvent* Moment_ScriptRef(int32_t script);
bool Moment_IsScriptRef(const CEvent* entry);
int32_t Moment_ScriptIndex(const CEvent* entry);

class CTimeLine {
  public:
    CMomentEvents events;
    std::vector<int32_t> times; // strictly increasing, parallel to events

    CTimeLine() = default;
    virtual ~CTimeLine() = default;
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Reads the timeline entry at the file offset: name, moment count, then (time, event entry
    // offset) pairs. A load error ends the load.
    void LoadFromWad(const CWadChunk& chunk, uint32_t entry, int32_t index);
    // Empties both arrays, deleting the events.
    void Clear();
    // The moment with exactly that time, -1 when none.
    int32_t FindMoment(int32_t time) const;
    // Inserts a moment holding the script after the last moment with a smaller time; nothing
    // when a moment has that time already.
    void InsertMoment(int32_t time, int32_t script);
    // The moment of that time (if any) now holds the script.
    void SetMomentScript(int32_t time, int32_t script);
    // Takes the moment of that time out; both arrays keep their length, the last event slot
    // becomes empty.
    void ClearMoment(int32_t time);
    int32_t MomentCount() const { return static_cast<int32_t>(events.length); }
    // Time of moment k, 0 when out of range.
    int32_t MomentTime(int32_t k) const;
    // Entry of moment k, null when out of range.
    CEvent* GetMomentEvent(int32_t k) const;
    // The smallest k with time(k) >= t: the count when t is above the last time.
    int32_t FirstMomentAtOrAfter(float t) const;
    // The largest k with time(k) <= t, -1 when none.
    int32_t LastMomentAtOrBefore(float t) const;
};
