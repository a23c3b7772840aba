// GCObjectTable: the one table of every collected object; an object's gcSlot is its index here.
#pragma once

#include <cstdint>

class VVObjectBase;

struct GCObjectTable {
    VVObjectBase** slots = nullptr;
    int32_t capacity = 0;
    int32_t liveCount = 0;
    int32_t scanCursor = 0;
    int32_t* freeRanges = nullptr;  // pairs {first, last}, used as a stack
    int32_t freeRangeCount = 0;     // 32-bit entries in use, two per pair
    uint32_t made = 0;              // objects ever added, wrapping: the collector paces by it

    // Gives a new object its slot.
    int32_t Add(VVObjectBase* object);
    // Empties a slot and makes it a candidate for the next Add.
    void Vacate(int32_t slot);
    // Moves the object in slot from to the empty slot to.
    void Move(int32_t from, int32_t to);
    // After compaction: the single candidate range {max(0, last), capacity - 1}, none when
    // last is not below the capacity.
    void ResetFreeRanges(int32_t last);
};
extern GCObjectTable g_GCObjectTable;
