// DS_FreeAll.
#include "runner/data/ds/ds_functions.h"

#include "runner/data/async/async_load.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/ds/ds_priority.h"
#include "runner/data/ds/ds_queue.h"
#include "runner/data/ds/ds_stack.h"

namespace {

// Empties the six container pools one after another, then clears the async_load index.
template <class T> void DestroyAll(DsPool<T>& pool) {
    for (int32_t i = 0; i < pool.count; ++i)
        delete pool.Take(i);
}

} // namespace

void DS_FreeAll() {
    // Held until the function returns, so the containers and the index change under one lock. Code
    // that takes DsMutex cannot see a half-emptied set of pools.
    DsLock lock;
    DestroyAll(g_DsMapPool);
    DestroyAll(g_DsListPool);
    DestroyAll(g_DsStackPool);
    DestroyAll(g_DsQueuePool);
    DestroyAll(g_DsGridPool);
    DestroyAll(g_DsPriorityPool);
    g_AsyncLoad = -1;
}
