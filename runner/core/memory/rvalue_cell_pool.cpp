// Variable cells: a lock-free fast list for the main thread in front of a locked block pool.
#include "runner/core/memory/rvalue_cell_pool.h"

#include "runner/core/gc/gc_decrement_list.h"
#include "runner/core/memory/bucket.h"
#include "runner/core/values/rvalue.h"

namespace {

// Pages of 65,535 cells, never given back.
constinit CBucket<16, 1048576, 0> g_pool;

RValue* g_fastList = nullptr;
int64_t g_fastCount = 0;

RValue*& NextOf(RValue* cell) { return *reinterpret_cast<RValue**>(cell); }

}  // namespace

RValue* RValueCellPool_Alloc() {
    if (g_fastList) {
        RValue* cell = g_fastList;
        g_fastList = NextOf(cell);
        --g_fastCount;
        return cell;
    }
    return RValueCellPool_AllocShared();
}

RValue* RValueCellPool_AllocShared() {
    auto* cell = static_cast<RValue*>(g_pool.Alloc(false));
    if (!cell) MemoryManager::ReportOutOfMemory(sizeof(RValue));
    return cell;
}

void RValueCellPool_Free(RValue* cell, GCDecrementList* list) {
    if (list) {
        // The collector's thread: the main thread counts the chain when it joins it.
        NextOf(cell) = list->cellChainFirst;
        if (!list->cellChainFirst) list->cellChainLast = cell;
        list->cellChainFirst = cell;
        return;
    }
    NextOf(cell) = g_fastList;
    g_fastList = cell;
    ++g_fastCount;
}

int64_t RValueCellPool_GetSize() {
    return (g_pool.FreeCount() + g_fastCount) * static_cast<int64_t>(sizeof(RValue));
}

void RValueCellPool_JoinChain(RValue* first, RValue* last) {
    if (!first) return;
    for (RValue* c = first;; c = NextOf(c)) {
        ++g_fastCount;
        if (c == last) break;
    }
    NextOf(last) = g_fastList;
    g_fastList = first;
}
