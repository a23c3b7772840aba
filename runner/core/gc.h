// The collector's interface to the rest of the runner: write barrier, marking entry points,
// allocation generation and the process-wide collector state.
#pragma once

#include <cstdint>

class VVObjectBase;
struct RValue;

constexpr int32_t GC_GENERATION_COUNT = 5;

// One entry of the mark work list.
struct GCMarkEntry {
    VVObjectBase* object;
    uint8_t root;
};

// Process-wide collector state (main thread).
struct GCCollectorState {
    int32_t gcState = 0;  // 0 idle, 1 marking, 2 abandoned after a dispose method ran
    uint32_t currentEpoch = 1;
    int32_t markedGeneration = 5;
    uint8_t forceMark = 1;
    int32_t collectRangeStart = 0;
    int32_t collectRangeEnd = 0;
    int32_t collectedGenerationOfRun = 0;
    GCMarkEntry* markList = nullptr;
    int32_t markCount = 0;
    int32_t markCapacity = 0;
    int32_t markCursor = 0;
    int32_t markedCount = 0;
    int32_t allocationGeneration = 0;
    bool enabled = true;
};
extern GCCollectorState g_GC;

// Generation given to new objects: 4 while the data file loads, 0 afterwards.
int32_t GC_AllocationGeneration();
void GC_SetAllocationGeneration(int32_t generation);
// Whether the generational collector is on.
bool GC_IsEnabled();
void GC_SetEnabled(bool enabled);
uint32_t GC_CurrentEpoch();

// Every store of a reference to a collected object into another collected object calls this.
void GC_WriteBarrier(VVObjectBase* container, VVObjectBase* stored);
// Queues an object for marking.
void GC_MarkListPush(VVObjectBase* object, bool root);
// Queues what a value refers to: an array's holder, an object or an accessor.
void GC_MarkRValue(const RValue* value);
// Removes an object from the remembered sets of generations 0 to its own.
void GC_RemoveFromRememberedSets(VVObjectBase* object);
