// CSequenceBaseClass: the collected base of the sequence model's objects, with the lazy change
// tracking their caches rely on, and the evaluation context stack that names where in a
// sequence's tree the evaluation stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// A copy of the context stack, bottom first: the sequence, then each track, key, channel value
// and nested sequence on the way down. Two paths are equal when they hold the same pointers.
struct ContextPath {
    std::vector<const void*> entries;
    bool operator==(const ContextPath& other) const { return entries == other.entries; }
};

struct ContextPathHash {
    size_t operator()(const ContextPath& path) const;
};

void Sequence_PushContext(const void* entry);
// Nothing when the stack is empty.
void Sequence_PopContext();
ContextPath Sequence_CurrentPath();
int32_t Sequence_ContextDepth();

// Pushes for the life of the scope, so that an early return or an exception keeps the stack
// balanced.
class CSequenceContextScope {
  public:
    explicit CSequenceContextScope(const void* entry) { Sequence_PushContext(entry); }
    ~CSequenceContextScope() { Sequence_PopContext(); }
    CSequenceContextScope(const CSequenceContextScope&) = delete;
    CSequenceContextScope& operator=(const CSequenceContextScope&) = delete;
};
