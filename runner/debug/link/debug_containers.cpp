// Pages of data-structure containers for the debugger, and the values it stores into them.
#include <algorithm>

#include "runner/core/system/console.h"
#include "runner/data/ds/ds_gc_proxy.h"
#include "runner/data/ds/ds_grid.h"
#include "runner/data/ds/ds_kind.h"
#include "runner/data/ds/ds_list.h"
#include "runner/data/ds/ds_map.h"
#include "runner/data/ds/ds_mutex.h"
#include "runner/data/ds/ds_pool.h"
#include "runner/data/ds/ds_priority.h"
#include "runner/data/ds/ds_queue.h"
#include "runner/data/ds/ds_stack.h"
#include "runner/data/ds/ds_value.h"
#include "runner/debug/link/debug_records.h"

namespace {

// Writes a container's contents to the debugger page by page and stores single edited values back.
// Both directions select the container by the same kind number and count positions the same way,
// so a position seen on a page is the one a store changes. A negative start asks for an overview,
// which includes the items only if the container is small enough. Maps are read and changed under
// DsLock. Stores first make sure that the container has the proxy its new value needs.
constexpr int32_t kPageItems = 50;
constexpr int32_t kGridOverviewCells = 400;

// The page header; the first item and the number of items that follow.
int32_t PageHeader(CDebugWriter& out, int32_t size, int32_t* start) {
    out.U32(uint32_t(size));
    int32_t n;
    if (*start < 0) {
        // An overview sends everything or just the size: 30 items are all sent, 120 items give the
        // size 120 and a count of 0.
        n = size <= kPageItems ? size : 0;
        *start = 0;
    } else {
        // The last page is shorter: with 120 items, start 100 gives min(20, 50) = 20.
        n = std::min(size - *start, kPageItems);
    }
    out.U32(uint32_t(n));
    return n;
}

void WriteGrid(CDebugWriter& out, const CDS_Grid* grid, int32_t start) {
    out.U32(uint32_t(grid->width));
    out.U32(uint32_t(grid->height));
    int32_t columns;
    if (start < 0) {
        // The product is taken in 64 bits so that large dimensions cannot overflow it. A 20 by 20
        // grid is just sent whole; 20 by 21 sends only its dimensions.
        columns = int64_t(grid->width) * grid->height <= kGridOverviewCells ? grid->width : 0;
        start = 0;
    } else {
        // Outside the overview, start is a column number and a page is that one column; past the
        // last column the page is empty.
        columns = start < grid->width ? 1 : 0;
    }
    out.U32(uint32_t(columns));
    // Cells go out column by column, with every row of one column before the next.
    for (int32_t x = start; x < start + columns; ++x)
        for (int32_t y = 0; y < grid->height; ++y)
            Debug_WriteValue(out, grid->Cell(x, y));
}

// Releases the old value and copies the new one in with the container's proxy as the owner;
// a container without a proxy gets one when the value needs it.
void Store(RValue* cell, const RValue* value, DS_GCProxy** proxy, int32_t kind, void* container) {
    // Must come before the owner scope, which reads the proxy pointer that this call may fill in.
    DsProxy_AttachFor(proxy, kind, container, value);
    DsOwnerScope owner(*proxy);
    DsValue_Assign(cell, value);
}

} // namespace

void Debug_WriteContainer(CDebugWriter& out, uint32_t kind, int32_t index, int32_t start) {
    switch (kind) {
    case 0:
        if (const CDS_List* list = g_DsListPool.Get(index)) {
            const int32_t n = PageHeader(out, list->count, &start);
            for (int32_t i = 0; i < n; ++i)
                Debug_WriteValue(out, &list->values[start + i]);
            return;
        }
        break;
    case 1: {
        // Held from the size in the header to the last entry, so the two describe the same state
        // of the map.
        DsLock lock;
        if (const CDS_Map* map = g_DsMapPool.Get(index)) {
            const int32_t n = PageHeader(out, map->Size(), &start);
            int32_t at = 0, written = 0;
            map->ForEach([&](const CDS_MapEntry* e) {
                // The callback cannot end the walk, so it passes over entries outside the page.
                // With start 50 and n of 20 it writes entries 50 to 69.
                if (at++ < start || written >= n) return;
                Debug_WriteValue(out, &e->key);
                Debug_WriteValue(out, &e->value);
                ++written;
            });
            // The header has already promised n entries, so a walk that yields fewer is reported
            // on the console.
            if (n > 0 && written < n)
                DebugConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n",
                                     map->Size(), start, n);
            return;
        }
        break;
    }
    case 2:
        if (const CDS_Stack* stack = g_DsStackPool.Get(index)) {
            const int32_t n = PageHeader(out, stack->count, &start);
            // Position 0 is the top of the stack: with 5 values it reads index 4.
            for (int32_t i = 0; i < n; ++i)
                Debug_WriteValue(out, &stack->values[stack->count - 1 - start - i]);
            return;
        }
        break;
    case 3:
        if (const CDS_Queue* queue = g_DsQueuePool.Get(index)) {
            const int32_t n = PageHeader(out, queue->Size(), &start);
            for (int32_t i = 0; i < n; ++i)
                Debug_WriteValue(out, &queue->values[queue->head + start + i]);
            return;
        }
        break;
    case 4:
        if (const CDS_Priority* queue = g_DsPriorityPool.Get(index)) {
            const int32_t n = PageHeader(out, queue->count, &start);
            for (int32_t i = 0; i < n; ++i) {
                // Entries go out in array order, each value followed by its priority.
                Debug_WriteValue(out, &queue->values[start + i]);
                out.F64(queue->priorities[start + i].val);
            }
            return;
        }
        break;
    case 5:
        if (const CDS_Grid* grid = g_DsGridPool.Get(index)) return WriteGrid(out, grid, start);
        break;
    default:
        return;
    }
    // Reached when the index names no container of a known kind; the value stands where the size
    // would be, and nothing follows it.
    out.U32(0xFFFFFFFFu);
}

void Debug_WriteDsCounts(CDebugWriter& out) {
    // The order is fixed by this list and differs from the kind numbers: stacks come before maps
    // here, though their kinds are 2 and 1.
    for (const DsPoolBase* pool : {static_cast<const DsPoolBase*>(&g_DsListPool),
                                   static_cast<const DsPoolBase*>(&g_DsStackPool),
                                   static_cast<const DsPoolBase*>(&g_DsMapPool),
                                   static_cast<const DsPoolBase*>(&g_DsQueuePool),
                                   static_cast<const DsPoolBase*>(&g_DsPriorityPool),
                                   static_cast<const DsPoolBase*>(&g_DsGridPool)})
        out.U32(uint32_t(pool->count));
}

bool Debug_StoreContainerValue(uint32_t kind, int32_t index, int32_t position, int32_t row,
                               const RValue* value) {
    // Position indexes the arrays below directly or as an offset, so a negative one is refused for
    // every kind.
    if (position < 0) return false;
    switch (kind) {
    case 0: {
        CDS_List* list = g_DsListPool.Get(index);
        if (!list || position >= list->count) return false;
        Store(&list->values[position], value, &list->proxy, DS_KIND_LIST, list);
        return true;
    }
    case 1: {
        DsLock lock;
        CDS_Map* map = g_DsMapPool.Get(index);
        if (!map || position >= map->Size()) return false;
        int32_t at = 0;
        RValue* cell = nullptr;
        map->ForEach([&](const CDS_MapEntry* e) {
            // The walk hands out const entries. Only the value is made writable; the key stays
            // untouched, as the map finds the entry by it.
            if (at++ == position) cell = const_cast<RValue*>(&e->value);
        });
        if (!cell) return false;
        Store(cell, value, &map->proxy, DS_KIND_MAP, map);
        return true;
    }
    case 2: {
        CDS_Stack* stack = g_DsStackPool.Get(index);
        if (!stack || position >= stack->count) return false;
        // Mirrors the page order, so position 0 replaces the top value.
        Store(&stack->values[stack->count - 1 - position], value, &stack->proxy, DS_KIND_STACK,
              stack);
        return true;
    }
    case 3: {
        CDS_Queue* queue = g_DsQueuePool.Get(index);
        if (!queue || position >= queue->Size()) return false;
        Store(&queue->values[queue->head + position], value, &queue->proxy, DS_KIND_QUEUE, queue);
        return true;
    }
    case 4: {
        CDS_Priority* queue = g_DsPriorityPool.Get(index);
        if (!queue || position >= queue->count) return false;
        // Only the value is replaced; its priority and its place in the array stay.
        Store(&queue->values[position], value, &queue->proxy, DS_KIND_PRIORITY, queue);
        return true;
    }
    case 5: {
        CDS_Grid* grid = g_DsGridPool.Get(index);
        // For a grid, position is the column; row is used by this kind alone, so it is checked
        // only here.
        if (!grid || position >= grid->width || row < 0 || row >= grid->height) return false;
        Store(grid->Cell(position, row), value, &grid->proxy, DS_KIND_GRID, grid);
        return true;
    }
    default:
        return false;
    }
}
