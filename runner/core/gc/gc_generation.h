// GCGeneration: one of the collector's five generations with its remembered set and slot range.
#pragma once

#include <climits>
#include <cstdint>

#include "runner/core/util/open_hash_map.h"

class VVObjectBase;

struct GCGeneration {
    COpenHashMap<PtrKey<VVObjectBase>, VVObjectBase*> rememberedSet{16};
    VVObjectBase** roots = nullptr;
    int32_t rootCount = 0;
    int32_t rootCapacity = 0;
    int32_t number = 0;
    int32_t firstSlot = INT_MAX;
    int32_t lastSlot = -1;
    int32_t lastCollectionFrame = -1;
    int32_t baselineMarked = 0;
    int32_t baselineFreed = 0;
    int32_t lastMarked = 0;
    int32_t lastFreed = 0;
    float freedRatio = 4096.0f;
    int64_t collectionTime = 0;

    // Sets the object's remembered bit and enters it in this generation's set.
    void Remember(VVObjectBase* object);
    void RemoveRemembered(VVObjectBase* object);
    void UpdateSlotRange(int32_t slot);
    void Reset();
    // Appends an extra root of the collection under way.
    void AddRoot(VVObjectBase* object);
    // Rebuilds a remembered set that has become sparse at a smaller capacity.
    void ShrinkRememberedSet();
};
extern GCGeneration g_GCGenerations[5];
