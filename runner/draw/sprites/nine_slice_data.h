// CNineSliceData: a sprite's nine-slice settings as a collected script struct ("NineSlice") with
// the properties left, top, right, bottom, enabled and tilemode.
#pragma once

#include <cstdint>

#include "runner/core/objects/object_base.h"

// How a nine-slice cell is filled; a stored value outside these draws like natural.
enum NineSliceTileMode : int32_t {
    NINESLICE_STRETCH = 0,
    NINESLICE_REPEAT = 1,
    NINESLICE_MIRROR = 2,
    NINESLICE_NATURAL = 3,
    NINESLICE_HIDDEN = 4,
};

class CNineSliceData : public VVObjectBase {
  public:
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = false;
    // Left edge, top edge, right edge, bottom edge, centre.
    int32_t tileMode[5] = {};

    // A new struct with zero borders, disabled, every mode stretch; registered with the collector.
    CNineSliceData();

    void Free(bool compact) override;
    void ThreadFree(bool compact, GCDecrementList* list) override;
};
