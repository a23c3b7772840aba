// CWeakRef: a reference that does not keep its target alive and reads undefined once it is freed.
#pragma once

#include "runner/core/objects/object_base.h"

class CWeakRef : public VVObjectBase {
public:
    VVObjectBase* target = nullptr;

    CWeakRef();
    ~CWeakRef() override;

    // Leaves the old target's list when the target changes; stores the new target.
    void SetTarget(VVObjectBase* newTarget);
    // What the reference reads: null once the target is freed, and while the collector holds
    // it unreachable and has yet to free it.
    VVObjectBase* Live() const;

    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
    void PreFree() override;
};
