// PointerList storage: 32 slots at construction, doubled when full.
#include "runner/core/util/pointer_list.h"

#include "runner/core/memory/memory_manager.h"

// Keeps pointers in insertion order in one owned block, finding them by linear scan, so adding and
// removing cost time in proportion to count.
PointerList::PointerList()
    : items(static_cast<void**>(MM_ALLOC(sizeof(void*) * 32, true))), capacity(32), count(0) {}

PointerList::~PointerList() {
    MM_FREE(items);
}

int32_t PointerList::AddOnce(void* p) {
    if (count == capacity) {
        capacity *= 2;
        items = static_cast<void**>(MM_REALLOC(items, sizeof(void*) * capacity));
    }
    for (int32_t i = 0; i < count; ++i) {
        if (items[i] == p) return i;
    }
    items[count] = p;
    return count++;
}

void PointerList::Remove(void* p) {
    int32_t kept = 0;
    // kept never passes i, so each write lands on a slot already read. Entries behind a removed
    // one move down, which makes indexes returned earlier by AddOnce stale.
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != p) items[kept++] = items[i];
    count = kept;
}
