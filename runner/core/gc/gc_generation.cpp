// The five generation records: remembered sets and slot ranges.
#include "runner/core/gc/gc_generation.h"

#include <algorithm>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/objects/object_base.h"

namespace {

// Exchanging the fields hands the entries over by pointer, so the cost does not depend on how many
// objects either set holds.
void SwapSets(GCGeneration::RememberedSet& a, GCGeneration::RememberedSet& b) {
    std::swap(a.capacity, b.capacity);
    std::swap(a.count, b.count);
    std::swap(a.mask, b.mask);
    std::swap(a.growThreshold, b.growThreshold);
    std::swap(a.entries, b.entries);
    std::swap(a.onRelease, b.onRelease);
}

// A new set with the storage of the given one, which is left empty at the given capacity.
GCGeneration::RememberedSet* TakeStorage(GCGeneration::RememberedSet& set, int32_t capacity) {
    auto* taken = new GCGeneration::RememberedSet(16);
    // The swap leaves `set` in the fresh set's empty state, so the rebuild below has no entries to
    // carry over.
    SwapSets(*taken, set);
    set.Rebuild(capacity);
    return taken;
}

void DropMoving(GCGeneration& gen) {
    for (GCGeneration::RememberedSet*& set : gen.moving) {
        if (!set) continue;
        set->Clear();
        delete set;
        set = nullptr;
    }
    gen.movingCursor = 0;
}

// The smallest capacity whose growth threshold is not passed by the count.
int32_t CapacityFor(int32_t count) {
    int32_t capacity = 16;
    while (GCGeneration::RememberedSet::Threshold(capacity) < count)
        capacity *= 2;
    return capacity;
}

} // namespace

GCGeneration g_GCGenerations[5] = {{.number = 0}, {.number = 1}, {.number = 2}, {.number = 3}, {.number = 4}};

void GCGeneration::Remember(VVObjectBase* object) {
    if (!object) return;
    object->flags |= OBJECT_FLAG_REMEMBERED;
    rememberedSet.InsertPtr(object, object);
}

void GCGeneration::RemoveRemembered(VVObjectBase* object) {
    if (!object) return;
    rememberedSet.DeletePtr(object);
    // During a walk the object may still wait in a moving set, from which TakeMoving would enter
    // it into rememberedSet again and return it.
    for (RememberedSet* set : moving)
        if (set) set->DeletePtr(object);
}

// The range only widens here; Reset is what empties it. Both tests are needed, since the first
// slot after a reset, say 7, must replace INT_MAX and -1 alike.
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
    // Ten entries in 256 places pass this test, as 256 exceeds 160; `wanted` is then about 16.7
    // and the target becomes 32.
    if (capacity <= 16 || capacity <= 16 * count) return;
    float wanted = std::max(16.0f, static_cast<float>(count) * 1.6666666f);
    int32_t target = 16;
    while (static_cast<float>(target) < wanted) target *= 2;
    if (target <= capacity) rememberedSet.Rebuild(target);
}

void GCGeneration::Reset() {
    rememberedSet.Clear();
    // Entries still waiting in the moving sets would otherwise be entered into the set just
    // cleared by a later TakeMoving.
    DropMoving(*this);
    // The roots array and its capacity are kept, so the next AddRoot calls reuse the storage.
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

void GCGeneration::StartRootWalk() {
    moving[0] = TakeStorage(rememberedSet, CapacityFor(rememberedSet.count));
    movingCursor = 0;
}

void GCGeneration::TakeSet(GCGeneration& younger) {
    // An object present in both sets counts twice, which makes this an upper limit on what the two
    // sets will enter.
    const int32_t count = rememberedSet.count + younger.rememberedSet.count;
    moving[0] = TakeStorage(rememberedSet, CapacityFor(count));
    moving[1] = TakeStorage(younger.rememberedSet, 16);
    movingCursor = 0;
}

void GCGeneration::SwapSet(GCGeneration& other) {
    SwapSets(rememberedSet, other.rememberedSet);
}

// Each entry taken leaves its set, whose later entries then shift back into its place: the
// entries before the cursor stay empty, whatever the barrier removes meanwhile, and the sets
// take no new entries.
VVObjectBase* GCGeneration::TakeMoving(int32_t emptyLimit) {
    while (RememberedSet* set = moving[0]) {
        while (set->count > 0 && movingCursor < set->capacity) {
            const auto& entry = set->entries[movingCursor];
            if (entry.hash <= 0) {
                ++movingCursor;
                // The cursor has already moved on, so the next call resumes after the places
                // passed. With a limit of 3 and places 0 to 2 empty, this returns null with the
                // cursor at 3.
                if (--emptyLimit <= 0) return nullptr;
                continue;
            }
            // Copied out before the deletion, because `entry` refers to a place that a later entry
            // may shift into.
            VVObjectBase* object = entry.value;
            rememberedSet.InsertPtr(object, object);
            // The cursor stays where it is, so whatever has shifted into this place is looked at
            // by the next call.
            set->DeletePtr(object);
            return object;
        }
        delete set;
        // The second set moves to the front, which lets Moving() judge by moving[0] alone.
        moving[0] = moving[1];
        moving[1] = nullptr;
        movingCursor = 0;
    }
    return nullptr;
}
