// RValueArray: the cells of a script array, owned by its collected holder.
#pragma once

#include "runner/core/values/rvalue.h"

class GCArrayThing;

// Bit 0 of the flags: the array cannot be written.
constexpr uint32_t ARRAY_FLAG_IMMUTABLE = 0x1;

struct RValueArray {
    GCArrayThing* owner;
    RValue* items;
    int64_t ownerStamp;
    int32_t refCount;
    uint32_t flags;
    int32_t length;

    RValue* Item(int32_t i) { return &items[i]; }
    int32_t Length() const { return length; }
};

// What an array is known by while values are walked: its holder when it has one (the arrays
// that share cells share it), else itself.
inline const void* RValueArray_Identity(const RValueArray* array) {
    return array && array->owner ? static_cast<const void*>(array->owner)
                                 : static_cast<const void*>(array);
}
