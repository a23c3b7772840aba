// GCArrayThing: the collected holder of one script array record.
#pragma once

#include "runner/core/objects/object_base.h"

struct RValueArray;

class GCArrayThing : public VVObjectBase {
public:
    RValueArray* array;

    // Allocates a zero-filled array record owned by this holder.
    GCArrayThing();
    ~GCArrayThing() override;

    bool Mark(uint32_t* bitmap, int32_t bitCount) override;
    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};
