// The owner stack: a growable array of the objects being written into.
#include "runner/core/gc/gc_owner_stack.h"

#include "runner/core/memory/memory_manager.h"

namespace {

VVObjectBase** g_items = nullptr;
int32_t g_count = 0;
int32_t g_capacity = 0;

}  // namespace

void GCOwner_Push(VVObjectBase* object) {
    if (g_count == g_capacity) {
        // Room grows by doubling from one entry (1, 2, 4, 8), so that few pushes have to move the
        // array.
        g_capacity = g_capacity ? g_capacity * 2 : 1;
        g_items = static_cast<VVObjectBase**>(
            MM_REALLOC(g_items, sizeof(VVObjectBase*) * static_cast<uint64_t>(g_capacity)));
    }
    g_items[g_count++] = object;
}

int32_t GCOwner_Pop(int32_t n) {
    // Zero or a negative n changes nothing, so GCOwner_Pop(0) just reads the count. With 3
    // entries, popping 5 leaves 0.
    if (n > 0) g_count = n >= g_count ? 0 : g_count - n;
    return g_count;
}

void GCOwner_PopOne(void*) { GCOwner_Pop(1); }

VVObjectBase* GCOwner_Top() { return g_count > 0 ? g_items[g_count - 1] : nullptr; }

int32_t GCOwner_Count() { return g_count; }
