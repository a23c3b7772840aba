// DsPool: the table of one container kind; a handle's index selects its slot.
#pragma once

#include <cstdint>

class CDS_Map;
class CDS_List;
class CDS_Stack;
class CDS_Queue;
class CDS_Grid;
class CDS_Priority;

struct DsPoolBase {
    // Tag of the kind's handles.
    uint32_t tag;
    // One slot per index, the container or null.
    void** slots = nullptr;
    // The highest index ever given out plus one; never shrinks.
    int32_t count = 0;
    int32_t capacity = 0;

    explicit DsPoolBase(uint32_t refTag) : tag(refTag) {}
    bool IsLive(int32_t index) const { return index >= 0 && index < count && slots[index]; }
};

template <class T> struct DsPool : DsPoolBase {
    using DsPoolBase::DsPoolBase;
    T* Get(int32_t index) const { return IsLive(index) ? static_cast<T*>(slots[index]) : nullptr; }
    // The container's slot becomes null; it is returned (null when the slot was empty).
    T* Take(int32_t index) {
        T* container = Get(index);
        if (container) slots[index] = nullptr;
        return container;
    }
};

extern DsPool<CDS_Map> g_DsMapPool;
extern DsPool<CDS_List> g_DsListPool;
extern DsPool<CDS_Stack> g_DsStackPool;
extern DsPool<CDS_Queue> g_DsQueuePool;
extern DsPool<CDS_Grid> g_DsGridPool;
extern DsPool<CDS_Priority> g_DsPriorityPool;

// The pool of a DsKind (1 to 6), else null.
DsPoolBase* DsPool_OfKind(int32_t kind);
// The first null slot; else slot count, the array grown by 16 slots when full; -1 when the
// slots cannot be had.
int32_t DsPool_NewIndex(DsPoolBase* pool);
// Non-null slots; out: the highest non-null index (-1 when none) and the pool's count.
int32_t DsPool_CountLive(const DsPoolBase* pool, int32_t* maxIndex, int32_t* poolCount);

// DsPool_NewIndex of the map pool under DsMutex, and of the list pool without it.
int32_t DsMap_NewIndex();
int32_t DsList_NewIndex();

// The pointer arrays and counts, for shut-down, the debugger and the grid conversions.
CDS_Stack** DsStack_GetPool(int32_t* count);
CDS_Queue** DsQueue_GetPool(int32_t* count);
CDS_Priority** DsPriority_GetPool(int32_t* count);
CDS_Grid** DsGrid_GetPool(int32_t* count);

// Pool statistics (DsPool_CountLive of each kind).
int32_t DsMap_CountLive(int32_t* maxIndex, int32_t* poolCount);
int32_t DsList_CountLive(int32_t* maxIndex, int32_t* poolCount);
int32_t DsStack_CountLive(int32_t* maxIndex, int32_t* poolCount);
int32_t DsQueue_CountLive(int32_t* maxIndex, int32_t* poolCount);
int32_t DsGrid_CountLive(int32_t* maxIndex, int32_t* poolCount);
int32_t DsPriority_CountLive(int32_t* maxIndex, int32_t* poolCount);
