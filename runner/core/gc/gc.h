// The collector's interface to the rest of the runner: write barrier, marking entry points,
// allocation generation, the per-frame step and the switches the built-ins set.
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
    int32_t gcState = 0; // 0 idle, 1 marking, 2 abandoned after a dispose method ran
    uint32_t currentEpoch = 1;
    int32_t markedGeneration = 5;
    uint8_t forceMark = 1;
    int32_t collectRangeStart = 0;
    int32_t collectRangeEnd = 0;
    int32_t collectedGenerationOfRun = 0;
    GCMarkEntry* markList = nullptr;
    int32_t markCount = 0;
    int32_t markCapacity = 0;
    uint32_t* markBitmap = nullptr;
    int32_t markBitmapWords = 0;
    int32_t markedCount = 0;
    // The pacing: steps the objects made since asked for, not yet done by a step.
    int64_t stepsOwed = 0;
    uint32_t madeSeen = 0; // the table's count of objects made at the latest step
    int32_t nextGeneration = 0;
    int32_t lastCollectedGeneration = -1;
    int32_t gcFrame = 0;
    uint8_t collectedThisFrame = 0;
    int64_t lastUpdateTime = 0; // the latest GC_Update's time on its thread, microseconds
    uint8_t collectRequested = 0;
    int32_t disposeSlotId = -1;
    int32_t allocationGeneration = 0;
    // Settings.
    bool enabled = true; // automatic collection
    int64_t targetFrameTime = 100;
    bool multithreaded = true;
    bool headless = false;
};
extern GCCollectorState g_GC;

// Generation given to new objects: 4 while the data file loads, 0 afterwards.
int32_t GC_AllocationGeneration();
void GC_SetAllocationGeneration(int32_t generation);
// Automatic collection (gc_enable; -headless turns it off).
bool GC_IsEnabled();
void GC_SetEnabled(bool enabled);
uint32_t GC_CurrentEpoch();
// Marking budget per frame in microseconds (gc_target_frame_time); negative becomes 0.
void GC_SetTargetFrameTime(int64_t microseconds);
int64_t GC_GetTargetFrameTime();
// Freeing on the collector's thread ("MultithreadGCOn" / "MultithreadGCOff").
void GC_SetMultithreaded(bool on);
bool GC_IsMultithreaded();
// A headless run: GC_CollectAll does nothing.
void GC_SetHeadless(bool headless);
// Asks for a complete collection of the generation at the next step (gc_collect: 3, the
// debug overlay's Force Collection: 4).
void GC_RequestCollection(int32_t generation);

// Every store of a reference to a collected object into another collected object calls this.
void GC_WriteBarrier(VVObjectBase* container, VVObjectBase* stored);
// Queues an object for marking.
void GC_MarkListPush(VVObjectBase* object, bool root);
// Queues what a value refers to: an array's holder, an object or an accessor.
void GC_MarkRValue(const RValue* value);
// While a sweep is cut across frames: whether the collection found the object unreachable and
// has yet to free it. Weak references read such a target as gone, so that nothing reaches it
// again while what it refers to may already be freed.
bool GC_IsCondemned(const VVObjectBase* object);
// Removes an object from the remembered sets of generations 0 to its own and from the mark
// work list; every release of an object outside the sweep calls it first.
void GC_RemoveFromRememberedSets(VVObjectBase* object);

// One collection step of generations 0 to generation; complete runs it to its end now.
void GC_Collect(int32_t generation, int32_t frame, bool complete);
// The per-frame step: -1 the ordinary incremental step, 0 to 4 collect those generations now.
void GC_Update(int32_t generation);

// A runner-held object that runs script code outside any instance (layer scripts' self,
// camera manager's self, the debugger's evaluation object): a collection root while it
// returns an object. A source returns null while no room is current.
using GCRootSource = VVObjectBase* (*)();
void GC_AddRootSource(GCRootSource source);
void GC_RemoveRootSource(GCRootSource source);
