// The per-event object lists and the collision pair set.
#include "runner/run/objects/object_lists.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "runner/core/system/console.h"
#include "runner/core/threads/timing.h"
#include "runner/run/objects/object.h"

namespace {

// Turns the objects' event maps into two lookup structures: the object indices that handle each
// event, and the set of object pairs joined by a Collision event. ObjectLists_Build empties both,
// sorts the objects, fills the lists and then handles collisions. It reads the event maps as they
// stand, so objects must be loaded and linked first, and a later change to a map shows only after
// another build.
constexpr int32_t kSubtypeSlots = 256;
constexpr uint64_t kFunctionUsagePairsBit = 1ull << 57;

// Indexed by type, then subtype. Slots above LastListedSubtype stay empty.
std::vector<int32_t> g_lists[EVENT_TYPE_COUNT][kSubtypeSlots];
std::unordered_set<uint64_t> g_pairs;

// The highest subtype listed for the type, or -1 for a type without lists.
int32_t LastListedSubtype(int32_t type) {
    // The limits are inclusive: 12 for alarms means subtypes 0 to 12. With -1 the subtype loop in
    // BuildLists does not run at all. A limit must stay below kSubtypeSlots, or BuildLists would
    // index past the array.
    switch (type) {
    case EVENT_CREATE:
    case EVENT_DESTROY:
    case EVENT_PRE_CREATE:
        return 0;
    case EVENT_ALARM:
        return 12;
    case EVENT_STEP:
        return 16;
    case EVENT_KEYBOARD:
    case EVENT_MOUSE:
    case EVENT_OTHER:
    case EVENT_KEY_PRESS:
    case EVENT_KEY_RELEASE:
    case EVENT_GESTURE:
        return 128;
    case EVENT_DRAW:
        return 77;
    default:
        return -1;
    }
}

uint64_t PairKey(int32_t a, int32_t b) {
    // The larger index takes the high half: objects 7 and 3 give 0x0000000700000003 in either
    // order. Going through uint32_t keeps the sign bits of a negative index out of the other half.
    auto hi = static_cast<uint64_t>(static_cast<uint32_t>(std::max(a, b)));
    auto lo = static_cast<uint64_t>(static_cast<uint32_t>(std::min(a, b)));
    return hi << 32 | lo;
}

// Objects in increasing index order.
std::vector<CObject*> ObjectsByIndex() {
    std::vector<CObject*> objects;
    for (auto& node : Object_Table())
        objects.push_back(node.value);
    // BuildLists appends in this order, which is what keeps each list sorted by index.
    std::sort(objects.begin(), objects.end(),
              [](const CObject* a, const CObject* b) { return a->index < b->index; });
    return objects;
}

void BuildLists(const std::vector<CObject*>& objects) {
    for (int32_t t = 0; t < EVENT_TYPE_COUNT; ++t) {
        for (int32_t s = 0; s <= LastListedSubtype(t); ++s) {
            for (CObject* o : objects) {
                // Finds inherited events too, so a child without a handler of its own is listed
                // through its parent's.
                CEvent* e = o->FindEvent(t, s);
                // An event without code is skipped, except for alarms, which are listed even then.
                if (e && (e->code || t == EVENT_ALARM)) g_lists[t][s].push_back(o->index);
            }
        }
    }
}

// Flags both objects of every Collision event; with `pairs`, also enters each pair.
int32_t BuildCollisionPairs(const std::vector<CObject*>& objects, bool pairs) {
    int32_t withCollisions = 0;
    for (CObject* o : objects) {
        bool any = false;
        for (auto& entry : o->events) {
            // The high half of a key is the event type; the low half is the subtype, which for a
            // Collision event is the partner's index.
            if (static_cast<int32_t>(entry.key >> 32) != EVENT_COLLISION) continue;
            CObject* partner = Object_Get(static_cast<int32_t>(entry.key));
            if (!partner) continue;
            any = true;
            o->flags |= OBJECT_COLLISIONS;
            // The partner is flagged even when it has no Collision event itself.
            partner->flags |= OBJECT_COLLISIONS;
            if (pairs) g_pairs.insert(PairKey(o->index, partner->index));
        }
        withCollisions += any;
    }
    // The flags are set either way, but without pairs the count is reported as 0.
    return pairs ? withCollisions : 0;
}

} // namespace

void ObjectLists_Build(uint64_t functionUsage) {
    ObjectLists_Free();
    const std::vector<CObject*> objects = ObjectsByIndex();
    BuildLists(objects);
    int64_t start = Timing_Time();
    // A single managed or physics object turns the pair set on for all objects.
    bool pairs = g_SomeObjectManaged || (functionUsage & kFunctionUsagePairsBit) != 0 ||
                 std::any_of(objects.begin(), objects.end(),
                             [](const CObject* o) { return o->usesPhysics; });
    int32_t withCollisions = BuildCollisionPairs(objects, pairs);
    int64_t micros = Timing_Time() - start;
    StartupConsole->Output("CreateColPairs took %lfs %lld usecs for %d object types "
                           "obj_col_numb=%d physobjcount=%d resizes %d final size %d\n",
                           static_cast<double>(micros) / 1000 / 1000.0,
                           static_cast<long long>(micros), g_ObjectNumber, 0, withCollisions, 0,
                           static_cast<int32_t>(g_pairs.size()));
}

void ObjectLists_Free() {
    for (auto& type : g_lists) {
        for (auto& list : type) {
            list.clear();
            // clear() alone would keep the capacity.
            list.shrink_to_fit();
        }
    }
    g_pairs.clear();
}

ObjectList ObjectList_Get(int32_t type, int32_t subtype) {
    if (type < 0 || type >= EVENT_TYPE_COUNT || subtype < 0 || subtype >= kSubtypeSlots)
        return {nullptr, 0};
    // The result points into the vector, so it is valid only until the next build or free.
    const std::vector<int32_t>& list = g_lists[type][subtype];
    return {list.data(), static_cast<int32_t>(list.size())};
}

bool ObjectLists_HasPair(int32_t a, int32_t b) {
    return g_pairs.count(PairKey(a, b)) != 0;
}

void ObjectLists_ForEachPair(void (*visit)(int32_t low, int32_t high, void* user), void* user) {
    // The set has no order, so its keys are copied and sorted. The higher index decides first:
    // pair (2, 5) comes before (0, 6).
    std::vector<uint64_t> keys(g_pairs.begin(), g_pairs.end());
    std::sort(keys.begin(), keys.end());
    for (uint64_t key : keys)
        visit(static_cast<int32_t>(static_cast<uint32_t>(key)), static_cast<int32_t>(key >> 32),
              user);
}

int32_t ObjectLists_PairCount() {
    return static_cast<int32_t>(g_pairs.size());
}
