// GCGeneration: one of the collector's five generations with its remembered set and slot range.
#pragma once

#include <climits>
#include <cstdint>

#include "runner/core/util/open_hash_map.h"

class VVObjectBase;

struct GCGeneration {
    using RememberedSet = COpenHashMap<PtrKey<VVObjectBase>, VVObjectBase*>;
    RememberedSet rememberedSet{16};
    // Sets whose entries are still being entered into rememberedSet, one by one (TakeMoving):
    // part of this generation's set until then. Their storage is never rebuilt meanwhile.
    RememberedSet* moving[2] = {};
    int32_t movingCursor = 0; // entries of moving[0] before it are all taken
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
    // The start of a collection of this generation: the set's entries are to be walked as its
    // roots, each entered afresh as it is taken (TakeMoving).
    void StartRootWalk();
    // Takes the younger generation's set into its own and leaves that one empty; the entries
    // of both are entered afresh as they are taken.
    void TakeSet(GCGeneration& younger);
    // Exchanges the two sets (neither moving).
    void SwapSet(GCGeneration& other);
    bool Moving() const { return moving[0] != nullptr; }
    // Enters one entry of the moving sets into rememberedSet and returns its object; null once
    // none is left, or once it has passed `emptyLimit` empty places (Moving() is then still
    // true), so that a sparse set's empty stretches are walked within a step's budget.
    VVObjectBase* TakeMoving(int32_t emptyLimit = INT32_MAX);
};
extern GCGeneration g_GCGenerations[5];
