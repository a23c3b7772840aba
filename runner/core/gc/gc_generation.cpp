// The five generation records: remembered sets and slot ranges.
#include "runner/core/gc/gc_generation.h"

#include <algorithm>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"

GCGeneration g_GCGenerations[5] = {{.number = 0}, {.number = 1}, {.number = 2}, {.number = 3}, {.number = 4}};

void GCGeneration::Remember(VVObjectBase* object) {
    if (!object) return;
    object->flags |= OBJECT_FLAG_REMEMBERED;
    rememberedSet.InsertPtr(object, object);
}

void GCGeneration::RemoveRemembered(VVObjectBase* object) {
    if (!object) return;
    rememberedSet.DeletePtr(object);
}

void GCGeneration::UpdateSlotRange(int32_t slot) {
    if (slot < firstSlot) firstSlot = slot;
    if (slot > lastSlot) lastSlot = slot;
}

void GCGeneration::AddRoot(VVObjectBase* object) {
    if (rootCount == rootCapacity) {
        rootCapacity = rootCapacity ? rootCapacity * 2 : 1;
        roots = static_cast<VVObjectBase**>(
            MM_REALLOC(roots, sizeof(VVObjectBase*) * static_cast<uint64_t>(rootCapacity)));
    }
    roots[rootCount++] = object;
}

void GCGeneration::ShrinkRememberedSet() {
    int32_t capacity = rememberedSet.capacity;
    int32_t count = rememberedSet.count;
    if (capacity <= 16 || capacity <= 16 * count) return;
    float wanted = std::max(16.0f, static_cast<float>(count) * 1.6666666f);
    int32_t target = 16;
    while (static_cast<float>(target) < wanted) target *= 2;
    if (target <= capacity) rememberedSet.Rebuild(target);
}

void GCGeneration::Reset() {
    rememberedSet.Clear();
    rootCount = 0;
    firstSlot = INT_MAX;
    lastSlot = -1;
    lastCollectionFrame = -1;
    baselineMarked = 0;
    baselineFreed = 0;
    lastMarked = 0;
    lastFreed = 0;
    freedRatio = 4096.0f;
    collectionTime = 0;
}
