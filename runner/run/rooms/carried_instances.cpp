// The carried persistent instances.
#include "runner/run/rooms/carried_instances.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_object_table.h"
#include "runner/core/instances/instance.h"
#include "runner/core/objects/object_container.h"

// Holds persistent instances between the end of one room and the start of the next. Entries are
// raw pointers: Carried_Reset merely forgets them, while the drop, release and free functions also
// let the instances go.
std::vector<CarriedInstance> g_CarriedInstances;

namespace {

constexpr size_t kCarriedCapacity = 10;

bool RegisteredWithCollector(const CInstance* instance) {
    const int32_t slot = instance->gcSlot;
    // The range is checked before indexing, and the pointer compared because the slot may hold
    // another object by now.
    return slot >= 0 && slot < g_GCObjectTable.capacity && g_GCObjectTable.slots[slot] == instance;
}

} // namespace

bool Carried_HasId(int32_t id) {
    for (const CarriedInstance& c : g_CarriedInstances)
        if (c.instance->id == id) return true;
    return false;
}

void Carried_Reset() {
    g_CarriedInstances.clear();
    g_CarriedInstances.reserve(kCarriedCapacity);
}

// The entry stays in g_CarriedInstances, since callers drop instances while looping over that
// list; they clear it afterwards.
void Carried_Drop(CInstance* instance) {
    if (GC_IsEnabled()) {
        // Out of the lists, as every released instance is; the collector frees it.
        instance->RemoveFromLists();
        ObjectContainer_Remove(instance);
    } else {
        delete instance;
    }
}

void Carried_Release() {
    for (const CarriedInstance& c : g_CarriedInstances)
        Carried_Drop(c.instance);
    Carried_Reset();
}

void Carried_FreeAll() {
    for (const CarriedInstance& c : g_CarriedInstances) {
        // With the collector on, an instance missing from its table is skipped rather than deleted
        // here.
        if (GC_IsEnabled() && !RegisteredWithCollector(c.instance)) continue;
        // Nothing the collector walks may still point at it.
        GC_RemoveFromRememberedSets(c.instance);
        ObjectContainer_Remove(c.instance);
        delete c.instance;
    }
    g_CarriedInstances.clear();
    g_CarriedInstances.shrink_to_fit();
}
