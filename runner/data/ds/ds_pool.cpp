// The six container pools, index allocation and pool statistics.
#include "runner/data/ds/ds_pool.h"

#include "runner/core/memory/memory_manager.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_mutex.h"

// Keeps the tables that turn a handle's index into a container, and gives out the indexes. A
// caller first asks for an index and then stores its new container in that slot itself; a reused
// slot stays null, and so open to the next request, until that store is made. The statistics walk
// the same slots and count the ones in use.
DsPool<CDS_Map> g_DsMapPool(DS_TAG_MAP);
DsPool<CDS_List> g_DsListPool(DS_TAG_LIST);
DsPool<CDS_Stack> g_DsStackPool(DS_TAG_STACK);
DsPool<CDS_Queue> g_DsQueuePool(DS_TAG_QUEUE);
DsPool<CDS_Grid> g_DsGridPool(DS_TAG_GRID);
DsPool<CDS_Priority> g_DsPriorityPool(DS_TAG_PRIORITY);

namespace {

// Slots added per growth, so an empty pool goes to 16, then 32, then 48.
constexpr int32_t kPoolGrowth = 16;

} // namespace

// The base type is returned so that a caller can work with the tag and slots without knowing the
// container class.
DsPoolBase* DsPool_OfKind(int32_t kind) {
    switch (kind) {
    case DS_KIND_MAP:
        return &g_DsMapPool;
    case DS_KIND_LIST:
        return &g_DsListPool;
    case DS_KIND_STACK:
        return &g_DsStackPool;
    case DS_KIND_QUEUE:
        return &g_DsQueuePool;
    case DS_KIND_GRID:
        return &g_DsGridPool;
    case DS_KIND_PRIORITY:
        return &g_DsPriorityPool;
    default:
        return nullptr;
    }
}

// The lowest free index wins, so the index of a destroyed container is soon given to a new one.
// With all 16 slots of a 16-slot pool in use, the array grows to 32 and 16 is returned.
int32_t DsPool_NewIndex(DsPoolBase* pool) {
    for (int32_t i = 0; i < pool->count; ++i)
        if (!pool->slots[i]) return i;
    if (pool->count >= pool->capacity) {
        int32_t capacity = pool->count + kPoolGrowth;
        void* grown = MM_REALLOC(pool->slots, sizeof(void*) * static_cast<uint64_t>(capacity));
        // The pool's fields are still untouched here, so the existing slots stay reachable after a
        // failed growth.
        if (!grown) return -1;
        pool->slots = static_cast<void**>(grown);
        pool->capacity = capacity;
    }
    return pool->count++;
}

// Slots holding A, null, B, null give 2 live, a highest index of 2 and a pool count of 4. Either
// out pointer may be null.
int32_t DsPool_CountLive(const DsPoolBase* pool, int32_t* maxIndex, int32_t* poolCount) {
    int32_t live = 0;
    int32_t highest = -1;
    for (int32_t i = 0; i < pool->count; ++i) {
        if (!pool->slots[i]) continue;
        ++live;
        highest = i;
    }
    if (maxIndex) *maxIndex = highest;
    if (poolCount) *poolCount = pool->count;
    return live;
}

int32_t DsMap_NewIndex() {
    // DsMutex is re-entrant, so a caller that already holds it can call this.
    DsLock lock;
    return DsPool_NewIndex(&g_DsMapPool);
}

int32_t DsList_NewIndex() {
    return DsPool_NewIndex(&g_DsListPool);
}

// The count covers null slots too, so a caller must test each pointer. The array may move when the
// pool next grows.
CDS_Stack** DsStack_GetPool(int32_t* count) {
    *count = g_DsStackPool.count;
    return reinterpret_cast<CDS_Stack**>(g_DsStackPool.slots);
}

CDS_Queue** DsQueue_GetPool(int32_t* count) {
    *count = g_DsQueuePool.count;
    return reinterpret_cast<CDS_Queue**>(g_DsQueuePool.slots);
}

CDS_Priority** DsPriority_GetPool(int32_t* count) {
    *count = g_DsPriorityPool.count;
    return reinterpret_cast<CDS_Priority**>(g_DsPriorityPool.slots);
}

CDS_Grid** DsGrid_GetPool(int32_t* count) {
    *count = g_DsGridPool.count;
    return reinterpret_cast<CDS_Grid**>(g_DsGridPool.slots);
}

int32_t DsMap_CountLive(int32_t* maxIndex, int32_t* poolCount) {
    return DsPool_CountLive(&g_DsMapPool, maxIndex, poolCount);
}

int32_t DsList_CountLive(int32_t* maxIndex, int32_t* poolCount) {
    return DsPool_CountLive(&g_DsListPool, maxIndex, poolCount);
}

int32_t DsStack_CountLive(int32_t* maxIndex, int32_t* poolCount) {
    return DsPool_CountLive(&g_DsStackPool, maxIndex, poolCount);
}

int32_t DsQueue_CountLive(int32_t* maxIndex, int32_t* poolCount) {
    return DsPool_CountLive(&g_DsQueuePool, maxIndex, poolCount);
}

int32_t DsGrid_CountLive(int32_t* maxIndex, int32_t* poolCount) {
    return DsPool_CountLive(&g_DsGridPool, maxIndex, poolCount);
}

int32_t DsPriority_CountLive(int32_t* maxIndex, int32_t* poolCount) {
    return DsPool_CountLive(&g_DsPriorityPool, maxIndex, poolCount);
}
