// CSequenceBaseClass: the collected base of the sequence model's objects (curves, channels and
// points so far), with the lazy change tracking their caches rely on.
#pragma once

#include <cstdint>

#include "runner/core/objects/object_base.h"

// The model's one change counter: starts at 1, only ever incremented. Every stamp handed out is
// below its current value.
extern int32_t SequenceChangeCounter;

class CSequenceBaseClass : public VVObjectBase {
  public:
    // The counter's value when this object last changed, or after a refresh the newest stamp
    // among the parts it summarises.
    int32_t changeStamp = 0;
    // The counter's value when RefreshCache last ran for this object.
    int32_t refreshStamp = 0;

    // Registered with the collector and stamped as changed now.
    CSequenceBaseClass();

    // Brings changeStamp up to date from the object's parts; nothing in the base.
    virtual void RefreshCache() {}
    // Whether the object changed after the stamp; refreshes first when anything changed since
    // the last refresh.
    bool IsChangedSince(int32_t stamp);
    // Stamps the object as changed now.
    void MarkChanged();

    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};
