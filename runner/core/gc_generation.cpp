// The five generation records: remembered sets and slot ranges.
#include "runner/core/gc_generation.h"

#include "runner/core/memory_manager.h"
#include "runner/core/object_base.h"

GCGeneration g_GCGenerations[5];

void GCGeneration::Remember(VVObjectBase* object) {
    if (!object) return;
    // FreeDead searches the remembered sets only for objects with this flag. RemoveRemembered
    // leaves it set, since another generation's set may still hold the object.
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

void GCGeneration::Reset() {
    rememberedSet.Clear();
    rootCount = 0;
    // An inverted range means empty: a first UpdateSlotRange(7) then sets both ends to 7.
    firstSlot = INT_MAX;
    lastSlot = -1;
    lastCollectionFrame = -1;
    baselineMarked = 0;
    baselineFreed = 0;
    lastMarked = 0;
    lastFreed = 0;
    // Starting this high, the first ratio test in Escalates passes for any share below 4: even 1 /
    // 4096 is far under 0.5.
    freedRatio = 4096.0f;
    collectionTime = 0;
}
